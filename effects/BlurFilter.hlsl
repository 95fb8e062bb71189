// 放射ブラー: each output pixel is the mean of N texels on the path from its place in the input towards
// the centre; texels outside the input are transparent.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    int sampleNum;
    float sampleStep;
    float2 center;
    float2 offset;
};

float4 radial(float4 position : SV_Position) : SV_Target0 {
    float2 p = position.xy + offset;
    float2 step = (center - p) * sampleStep;
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int i = 0; i < sampleNum; ++i) sum += loadTexel(texture0, int2(floor(p + i * step)));
    return sampleNum > 0 ? sum / sampleNum : sum;
}
