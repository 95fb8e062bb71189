// シャープ: each premultiplied pixel pushed away from its blurred copy by 強さ, kept inside its alpha.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> blurred : register(t1);

cbuffer Constant : register(b0) { float level; };

float4 main(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 c = loadTexel(texture0, p);
    float4 b = loadTexel(blurred, p);
    return float4(clamp(c.rgb + (c.rgb - b.rgb) * level, 0, c.a), c.a);
}
