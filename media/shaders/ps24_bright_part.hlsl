// Bright-part extraction: k = max(L(c) − threshold, 0) × ratio; (min(c.rgb × k, limit), min(k, 1)).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    float threshold;
    float ratio;
    float limit;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    float k = max(luminance(c.rgb) - threshold, 0) * ratio;
    return float4(min(c.rgb * k, limit), min(k, 1));
}
