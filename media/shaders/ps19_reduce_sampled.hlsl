// Reduction by a ratio: footprint sampling around (pixel centre × inverseRatio) with a footprint of
// |inverseRatio| texels.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer Constant : register(b0) { float2 inverseRatio; };

float4 main(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture0.GetDimensions(w, h);
    float2 size = float2(w, h);
    float2 uv = position.xy * inverseRatio / size;
    float2 dx = float2(inverseRatio.x / size.x, 0);
    float2 dy = float2(0, inverseRatio.y / size.y);
    return sampleFootprint(texture0, sampler0, uv, dx, dy, abs(inverseRatio));
}
