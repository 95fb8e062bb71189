// 凸エッジ: the straight colour raised by the difference of the coverage ahead of and behind the pixel along
// the light direction, so that edges facing the light brighten and the opposite ones darken.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    float2 step;
    float depth;
    int sampleNum;
};

float4 edge(float4 position : SV_Position) : SV_Target0 {
    float2 p = position.xy;
    float4 c = loadTexel(texture0, int2(p));
    if (c.a < kMinAlpha) return c;
    float d = 0;
    // Each position truncated to whole pixels (toward zero): a sample less than a pixel before the first
    // row or column reads that row or column.
    [loop] for (int i = 1; i <= sampleNum; ++i) {
        d += loadTexel(texture0, int2(p + i * step)).a - loadTexel(texture0, int2(p - i * step)).a;
    }
    return float4(saturate(c.rgb / c.a + d * depth) * c.a, c.a);
}
