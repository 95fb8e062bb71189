// レンズブラー's window passes: the mean of the image over a figure-shaped window, weighted by the mask's
// alpha (t1). A mask without coverage gives transparent black rather than a division by zero.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> texture1 : register(t1);
SamplerState sampler0 : register(s0);
cbuffer Constant : register(b0) {
    float2 offset;
    float2 step;
    float2 ratio;
    int sampleNum;
};

float4 windowSum(float2 position, bool clampEdges) {
    int2 p = int2(floor(position + offset));
    float4 sum = float4(0, 0, 0, 0);
    float weights = 0;
    [loop] for (int j = 0; j < sampleNum; ++j) {
        [loop] for (int i = 0; i < sampleNum; ++i) {
            float m = loadTexel(texture1, int2(i, j)).a;
            int2 at = p + int2(i, -1 - j);
            sum += m * (clampEdges ? loadTexelClamped(texture0, at) : loadTexel(texture0, at));
            weights += m;
        }
    }
    return weights > 0 ? sum / weights : float4(0, 0, 0, 0);
}

float4 expand(float4 position : SV_Position) : SV_Target0 { return windowSum(position.xy, false); }

float4 sameSize(float4 position : SV_Position) : SV_Target0 { return windowSum(position.xy, true); }

float4 sampled(float4 position : SV_Position) : SV_Target0 {
    float2 uv = position.xy * ratio + offset;
    float4 sum = float4(0, 0, 0, 0);
    float weights = 0;
    [loop] for (int j = 0; j < sampleNum; ++j) {
        [loop] for (int i = 0; i < sampleNum; ++i) {
            float m = loadTexel(texture1, int2(i, j)).a;
            sum += m * texture0.SampleLevel(sampler0, float2(uv.x + i * step.x, uv.y - (j + 1) * step.y), 0);
            weights += m;
        }
    }
    return weights > 0 ? sum / weights : float4(0, 0, 0, 0);
}
