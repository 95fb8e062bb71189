// A coloured polygon with depth test and transparency that also records its normals for lighting.
#include "NormalSet.hlsli"

float4 main(float4 position : SV_Position, float4 normal : NORMAL, float4 vertexColor : COLOR,
            bool frontFace : SV_IsFrontFace) : SV_Target0 {
    int2 p = int2(position.xy);
    DepthResult r = depthTest(p, position.z, vertexColor, 1);
    writeNormals(p, r, normal, frontFace);
    return depthOutput(r);
}
