// Composites the source onto the frame image read from t1 with a blend mode and opacity. Sources with
// (almost) no alpha write nothing.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> frameBuffer : register(t1);
cbuffer Constant : register(b0) {
    int blend;
    float alpha;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 s = loadTexel(texture0, p);
    if (s.a < kMinAlpha) discard;
    return blendModes(blend, s, loadTexel(frameBuffer, p), alpha);
}
