// A textured polygon with the soft depth test and transparency layering.
#include "DepthSet.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD, float vertexAlpha : COLOR) : SV_Target0 {
    float4 s = sampleObjectTexture(texture0, sampler0, uv);
    return depthOutput(depthTest(int2(position.xy), position.z, s, vertexAlpha));
}
