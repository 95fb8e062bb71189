// After the blur, the inverse of the exponential pass: (ln(c.rgb) − 1) × baseInverse.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) { float baseInverse; };

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    return float4((log(c.rgb) - 1) * baseInverse, c.a);
}
