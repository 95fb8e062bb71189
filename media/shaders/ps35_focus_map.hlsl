// The blur radius of each pixel from its depth: 65 where nothing was drawn, else
// min(|(distance − focusDepth) / distance| × level, 64).
#include "Common.hlsli"

Texture2D<float> depthBuffer : register(t0);
Texture2D<float> transparentDepthBuffer : register(t1);
Texture2D<float4> transparentBuffer : register(t2);
cbuffer Constant : register(b0) {
    float focusDepth;
    float level;
};

float main(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float d = loadTexel1(depthBuffer, p);
    float transparentDepth = loadTexel1(transparentDepthBuffer, p);
    if (transparentDepth > d && (d <= 0 || loadTexel(transparentBuffer, p).a > 0.5)) d = transparentDepth;
    if (d <= 0) return 65;
    float z = 51.2 / d;
    return min(abs((z - focusDepth) / z) * level, 64);
}
