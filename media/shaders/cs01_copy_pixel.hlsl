// Copies one pixel within the same buffer with a blend mode.
#include "Pixel.hlsli"

RWTexture2D<float4> dst : register(u0);
cbuffer constant0 : register(b0) {
    int2 dstPos;
    int2 srcPos;
    int blend;
};

[numthreads(1, 1, 1)] void main() {
    uint w, h;
    dst.GetDimensions(w, h);
    if (!inside(dstPos, w, h) || !copyBlends(blend)) return;
    float4 c = inside(srcPos, w, h) ? dst[srcPos] : float4(0, 0, 0, 0);
    dst[dstPos] = blendPixel(blend, c, dst[dstPos]);
}
