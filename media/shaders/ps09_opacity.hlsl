// The source with its opacity scaled.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) { float alpha; };

float4 main(float4 position : SV_Position) : SV_Target0 { return loadTexel(texture0, int2(position.xy)) * alpha; }
