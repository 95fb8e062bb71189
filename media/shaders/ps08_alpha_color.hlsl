// The source's coverage in a colour: c.a × color.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) { float4 color; };

float4 main(float4 position : SV_Position) : SV_Target0 {
    return loadTexel(texture0, int2(position.xy)).a * color;
}
