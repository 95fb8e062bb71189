// ノイズ除去: each channel moved towards its neighbours in a box by the differences up to the threshold;
// larger differences (edges) fall off to nothing at twice the threshold. Colours are premultiplied.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    int range;    // box radius
    float level;  // 強さ / (2 range + 1)^2
    float limit;  // しきい値 / 512
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 c = loadTexel(texture0, p);
    if (c.a < kMinAlpha) return c;
    float3 sum = float3(0, 0, 0);
    for (int dy = -range; dy <= range; ++dy) {
        for (int dx = -range; dx <= range; ++dx) {
            float4 q = loadTexel(texture0, p + int2(dx, dy));
            float3 d = q.rgb - c.rgb;
            float3 m = abs(d);
            float3 k = min(max(0, m - max(0, 2 * (m - limit))), min(c.a, q.a));
            sum += sign(d) * k;
        }
    }
    return float4(c.rgb + sum * level, c.a);
}
