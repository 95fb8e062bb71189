// Horizontal area resampling for reduction: the source span [p.x × ratio, p.x × ratio + ratio) with each
// column weighted by the part of it that lies inside, divided by ratio.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    float ratio;
    int limit;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float a = p.x * ratio;
    float b = a + ratio;
    int first = (int)a;
    float4 sum = loadTexel(texture0, int2(min(first, limit), p.y)) * (1 - (a - first));
    for (int q = first + 1; q < b; ++q) sum += loadTexel(texture0, int2(min(q, limit), p.y)) * min(b - q, 1);
    return sum / ratio;
}
