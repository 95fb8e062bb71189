// A textured polygon with depth test and transparency that also records its normals for lighting.
#include "NormalSet.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float4 normal : NORMAL, float2 uv : TEXCOORD, float vertexAlpha : COLOR,
            bool frontFace : SV_IsFrontFace) : SV_Target0 {
    float4 s = sampleObjectTexture(texture0, sampler0, uv);
    int2 p = int2(position.xy);
    DepthResult r = depthTest(p, position.z, s, vertexAlpha);
    writeNormals(p, r, normal, frontFace);
    return depthOutput(r);
}
