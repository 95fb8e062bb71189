// Vertical area resampling for reduction: the source span [p.y × ratio, p.y × ratio + ratio) with each
// row weighted by the part of it that lies inside, divided by ratio.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    float ratio;
    int limit;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float a = p.y * ratio;
    float b = a + ratio;
    int first = (int)a;
    float4 sum = loadTexel(texture0, int2(p.x, min(first, limit))) * (1 - (a - first));
    for (int q = first + 1; q < b; ++q) sum += loadTexel(texture0, int2(p.x, min(q, limit))) * min(b - q, 1);
    return sum / ratio;
}
