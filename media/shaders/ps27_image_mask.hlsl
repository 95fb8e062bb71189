// A mask from an image between two limits: v = clamp(((1 − L) − limitMin) / (limitMax − limitMin), 0, 1)
// of the sample at (uv − 0.5) × scale + 0.5, smoothed to v² × (3 − 2v), as alpha of black.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer Constant : register(b0) {
    float limitMin;
    float limitMax;
    float2 scale;
};

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target0 {
    float4 c = texture0.Sample(sampler0, (uv - 0.5) * scale + 0.5);
    float v = saturate(((1 - luminance(c.rgb)) - limitMin) / (limitMax - limitMin));
    return float4(0, 0, 0, v * v * (3 - 2 * v));
}
