// As the blend pass, with the source read at an integer offset (transparent outside the source).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> frameBuffer : register(t1);
cbuffer Constant : register(b0) {
    int blend;
    float alpha;
    int2 offset;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 s = loadTexel(texture0, p + offset);
    if (s.a < kMinAlpha) discard;
    return blendModes(blend, s, loadTexel(frameBuffer, p), alpha);
}
