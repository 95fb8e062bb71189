// A coloured polygon with the soft depth test and transparency layering.
#include "DepthSet.hlsli"

float4 main(float4 position : SV_Position, float4 vertexColor : COLOR) : SV_Target0 {
    return depthOutput(depthTest(int2(position.xy), position.z, vertexColor, 1));
}
