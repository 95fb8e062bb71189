// グロー's streak: the light averaged along a line through the pixel, N samples forwards and N − 1 backwards
// (the backward steps scaled by stepRatio), weighted by the smoothstep of 1 − i/N; outside transparent.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    float2 offset;
    float2 step;
    float stepRatio;
    int sampleNum;
};

float4 streak(float4 position : SV_Position) : SV_Target0 {
    float2 p = position.xy + offset;
    float4 sum = loadTexel(texture0, int2(floor(p)));
    float weights = 1;
    [loop] for (int i = 1; i < sampleNum; ++i) {
        float t = 1 - float(i) / sampleNum;
        float w = t * t * (3 - 2 * t);
        sum += w * loadTexel(texture0, int2(floor(p + i * step)));
        sum += w * loadTexel(texture0, int2(floor(p - i * step * stepRatio)));
        weights += 2 * w;
    }
    return sum / weights;
}
