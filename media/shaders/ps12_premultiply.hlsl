// An 8-bit straight-alpha source into the working format: premultiplies the colour.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    return float4(c.rgb * c.a, c.a);
}
