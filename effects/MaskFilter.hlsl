// マスク's pass: the mask's brightness, turned back by the rotation and scaled to its extent on the image,
// as the alpha by which the blend multiplies (or, inverted, erases) the image. Outside the mask the
// sampler's transparent border gives 0.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
    float2 offset;           // -(image size / 2 + mask position)
    float2 inverseMaskSize;  // 1 / the mask's extent
    float angleS;            // sin and cos of the rotation
    float angleC;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    float2 q = position.xy + offset;
    float2 uv = float2(q.x * angleC + q.y * angleS, -q.x * angleS + q.y * angleC);
    float4 c = texture0.Sample(sampler0, uv * inverseMaskSize + 0.5);
    return float4(0, 0, 0, luminance(c.rgb));
}
