// The source clamped to 0..1.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target0 { return saturate(loadTexel(texture0, int2(position.xy))); }
