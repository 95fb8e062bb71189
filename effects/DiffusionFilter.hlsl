// 拡散光: the blurred copy (t0), its colour raised to at least the object's own colour (t1, at the
// offset) scaled by the copy's coverage, times the level.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> frameBuffer : register(t1);
cbuffer Constant : register(b0) {
    int2 offset;
    float level;
};

float4 diffusion(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 b = loadTexel(texture0, p);
    float3 f = loadTexel(frameBuffer, p + offset).rgb;
    return float4(max(b.rgb, f * b.a), b.a) * level;
}
