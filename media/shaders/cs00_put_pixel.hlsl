// Writes one pixel of the target with a blend mode.
#include "Pixel.hlsli"

RWTexture2D<float4> dst : register(u0);
cbuffer constant0 : register(b0) {
    float4 color;
    int2 pos;
    int blend;
};

[numthreads(1, 1, 1)] void main() {
    uint w, h;
    dst.GetDimensions(w, h);
    if (!inside(pos, w, h)) return;
    dst[pos] = blendPixel(blend, color, dst[pos]);
}
