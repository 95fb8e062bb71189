// 色ずれ: red, green and blue sampled at their own offsets (bilinear, transparent outside), alpha the mean
// of the three samples' alphas; the A kinds scale the colour by that alpha. 強さ mixes the result with
// the unshifted pixel.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer Constant : register(b0) {
    float2 inverseSize;
    float2 offset;
    float2 offsetR;
    float2 offsetG;
    float2 offsetB;
    float alpha;
    int mode;
};

float4 shift(float4 position : SV_Position) : SV_Target0 {
    float2 p = position.xy + offset;
    float2 uv = p * inverseSize;
    float4 r = texture0.SampleLevel(sampler0, uv + offsetR, 0);
    float4 g = texture0.SampleLevel(sampler0, uv + offsetG, 0);
    float4 b = texture0.SampleLevel(sampler0, uv + offsetB, 0);
    float a = (r.a + g.a + b.a) / 3;
    float3 c = float3(r.r, g.g, b.b);
    float4 shifted = float4(mode == 0 ? c * a : c, a);
    float4 unshifted = loadTexel(texture0, int2(floor(p)));
    return unshifted + (shifted - unshifted) * alpha;
}
