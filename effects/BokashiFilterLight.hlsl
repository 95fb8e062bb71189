// ぼかし's light strength around the blur: the colour is raised to e^(base × c + 1) before it and brought
// back with the logarithm after it, so that bright parts dominate the mean. Both work relative to e, the
// raised value of black: the blur reads the texels beyond the image's edge as 0, which then counts as
// transparent black rather than as a value below black, whose logarithm would turn the grown border of
// the image negative (a dark frame around the object).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) { float base; };  // raise: base; lower: 1 / base

static const float kE = 2.718281828;

float4 raiseLight(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    return float4(exp(saturate(c.rgb) * base + 1) - kE, c.a);
}

float4 lowerLight(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    return float4((log(max(c.rgb, 0) + kE) - 1) * base, c.a);
}
