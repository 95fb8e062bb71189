// Removes the premultiplication; a transparent pixel gives 0 rather than a division by zero.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    return c.a != 0 ? float4(c.rgb / c.a, c.a) : float4(0, 0, 0, c.a);
}

// The same with red and blue swapped, drawn into an R8G8B8A8 target: its bytes are then those of a
// B8G8R8A8 target, and the read-back copies them as they are. The target has the source's size.
float4 toBgra(float4 position : SV_Position) : SV_Target0 {
    float4 c = texture0.Load(int3(int2(position.xy), 0));
    return c.a != 0 ? float4(c.bgr / c.a, c.a) : float4(0, 0, 0, c.a);
}
