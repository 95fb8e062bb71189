// Integer box reduction along y: the mean of `step` texels from row p.y × step + offset, each row clamped
// into the source.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    int step;
    int offset;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture0.GetDimensions(w, h);
    int2 p = int2(position.xy);
    int first = p.y * step + offset;
    float4 sum = float4(0, 0, 0, 0);
    for (int k = 0; k < step; ++k) sum += loadTexel(texture0, int2(p.x, clamp(first + k, 0, (int)h - 1)));
    return step > 0 ? sum / step : sum;
}
