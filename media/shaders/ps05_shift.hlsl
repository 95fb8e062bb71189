// The source shifted by an integer offset; transparent outside the source.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) { int2 offset; };

float4 main(float4 position : SV_Position) : SV_Target0 {
    return loadTexel(texture0, int2(position.xy) + offset);
}
