// Horizontal linear resampling for enlargement: x' = centre × ratio − 0.5 between the two nearest
// columns, each clamped to 0..limit.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    float ratio;
    int limit;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    // Before the first texel centre the edge texel holds (a negative position would extrapolate).
    float x = max(position.x * ratio - 0.5, 0.0);
    int i = (int)x;
    float f = x - i;
    int y = (int)position.y;
    float4 a = loadTexel(texture0, int2(min(max(i, 0), limit), y));
    float4 b = loadTexel(texture0, int2(min(max(i + 1, 0), limit), y));
    return lerp(a, b, f);
}
