// Copies one pixel from another buffer with a blend mode.
#include "Pixel.hlsli"

RWTexture2D<float4> dst : register(u0);
RWTexture2D<float4> src : register(u1);
cbuffer constant0 : register(b0) {
    int2 dstPos;
    int2 srcPos;
    int blend;
};

[numthreads(1, 1, 1)] void main() {
    uint w, h, sw, sh;
    dst.GetDimensions(w, h);
    src.GetDimensions(sw, sh);
    if (!inside(dstPos, w, h) || !copyBlends(blend)) return;
    float4 c = inside(srcPos, sw, sh) ? src[srcPos] : float4(0, 0, 0, 0);
    dst[dstPos] = blendPixel(blend, c, dst[dstPos]);
}
