// 部分フィルタ's composite: the filtered copy at t0, placed on the frame by an integer offset, as the first
// source, and the mask's brightness, turned back by the rotation and scaled to its extent on the frame, as
// the second source's alpha by which the dual-source blend mixes the copy into the frame. Outside the
// mask the sampler's transparent border gives 0.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> mask : register(t1);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
    int2 offset;             // from a frame pixel to its pixel of the filtered copy
    float2 offsetMask;       // from a frame pixel centre to the mask centre: -(frame size / 2 + X/Y)
    float2 inverseMaskSize;  // 1 / the mask's extent
    float angleS;            // sin and cos of the rotation
    float angleC;
};

struct Output {
    float4 color : SV_Target0;
    float4 weight : SV_Target1;
};

Output main(float4 position : SV_Position) {
    Output o;
    o.color = loadTexel(texture0, int2(position.xy) + offset);
    float2 q = position.xy + offsetMask;
    float2 uv = float2(q.x * angleC + q.y * angleS, -q.x * angleS + q.y * angleC);
    float4 c = mask.Sample(sampler0, uv * inverseMaskSize + 0.5);
    o.weight = float4(0, 0, 0, luminance(c.rgb));
    return o;
}
