// 方向ブラー: the weighted mean along a line through the pixel, N samples forwards (the pixel itself
// included) and N − 1 backwards, weighted 1 − i²/N²; texels outside the input are transparent.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    float2 offset;
    float2 step;
    float stepRatio;
    int sampleNum;
};

float4 directional(float4 position : SV_Position) : SV_Target0 {
    float2 p = position.xy + offset;
    float n2 = float(sampleNum) * float(sampleNum);
    float4 sum = loadTexel(texture0, int2(floor(p)));
    float weights = 1;
    [loop] for (int i = 1; i < sampleNum; ++i) {
        float w = 1 - float(i * i) / n2;
        sum += w * loadTexel(texture0, int2(floor(p + i * step)));
        sum += w * loadTexel(texture0, int2(floor(p - i * step * stepRatio)));
        weights += 2 * w;
    }
    return sum / weights;
}
