// ノイズ除去: each channel moved towards its neighbours in a box by the differences up to the threshold;
// larger differences (edges) fall off to nothing at twice the threshold. Colours are premultiplied.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    int range;    // box radius
    float level;  // 強さ / (2 range + 1)^2
    float limit;  // しきい値 / 512
};

// A texel outside the image is transparent, so min(P.a, Q.a) = 0 takes its part to nothing: the box is
// clipped to the image and its loads need no bounds test. Per channel with d = Q − P and m = |d|, the part
// sign(d) × min(max(0, m − max(0, 2 (m − limit))), min(P.a, Q.a)) is d clamped to ±k with
// k = max(0, min(2 limit − m, min(P.a, Q.a))): m up to limit, then falling to 0 at twice the limit.
float4 main(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 c = texture0.Load(int3(p, 0));
    if (c.a < kMinAlpha) return c;
    uint w, h;
    texture0.GetDimensions(w, h);
    int2 lo = max(p - range, int2(0, 0)), hi = min(p + range, int2(w, h) - 1);
    float3 sum = float3(0, 0, 0);
    [loop] for (int y = lo.y; y <= hi.y; ++y) {
        [loop] for (int x = lo.x; x <= hi.x; ++x) {
            float4 q = texture0.Load(int3(x, y, 0));
            float3 d = q.rgb - c.rgb;
            float3 k = max(0, min(2 * limit - abs(d), min(c.a, q.a)));
            sum += clamp(d, -k, k);
        }
    }
    return float4(c.rgb + sum * level, c.a);
}
