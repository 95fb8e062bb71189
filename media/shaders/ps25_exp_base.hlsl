// Before a blur that should favour bright parts: e to the power of (clamp(c.rgb, 0, 1) × base + 1).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) { float base; };

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    return float4(exp(saturate(c.rgb) * base + 1), c.a);
}
