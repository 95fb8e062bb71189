// Removes the premultiplication; a transparent pixel gives 0 rather than a division by zero.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    return c.a != 0 ? float4(c.rgb / c.a, c.a) : float4(0, 0, 0, c.a);
}
