// Every channel clamped to 0..c.a, so that an 8-bit premultiplied target holds a valid colour.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    return min(max(c, 0), c.a);
}
