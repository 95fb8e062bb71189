// A textured polygon blended onto the frame.
#include "Object.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD, float vertexAlpha : COLOR) : SV_Target0 {
    float4 s = sampleObjectTexture(texture0, sampler0, uv);
    float4 d = blend != 0 ? loadTexel(frameBuffer, int2(position.xy)) : float4(0, 0, 0, 0);
    float4 color;
    if (!blendedColor(s, vertexAlpha, d, color)) discard;
    return color;
}
