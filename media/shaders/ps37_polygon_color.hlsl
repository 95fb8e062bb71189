// A coloured polygon blended onto the frame; the vertex colour already carries the object's alpha.
#include "Object.hlsli"

float4 main(float4 position : SV_Position, float4 vertexColor : COLOR) : SV_Target0 {
    float4 d = blend != 0 ? loadTexel(frameBuffer, int2(position.xy)) : float4(0, 0, 0, 0);
    float4 color;
    if (!blendedColor(vertexColor, 1, d, color)) discard;
    return color;
}
