// 波紋: every pixel moves along its line to the centre by the wave of the ring it lies in; rings are
// 2 × 幅 pixels wide and travel outwards. Sampled with s0 (transparent outside).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer Constant : register(b0) {
    float2 center;
    float2 multiply;
    float offset;
    int rippleNum;
    int interval;
    int amplifier;
};

static const float kTwoPi = 6.283185307;

float4 ripple(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture0.GetDimensions(w, h);
    float2 p = position.xy;
    float2 d = p - center;
    float r = length(d);
    float4 unchanged = loadTexel(texture0, int2(p));
    if (r <= 0) return unchanged;
    float x = (offset - r) * multiply.x;
    // The ring index: the integer part, one less behind the front (x < 0), a whole x there included.
    int k = (int)x;
    if (x < 0) k -= 1;
    if (rippleNum > 0 && (k < 0 || k >= rippleNum)) return unchanged;
    // Rings lie ahead of the front too (k < 0). The remainder of a negative k is left to the driver (one
    // gives that of k as an unsigned number), so the gaps are counted on |k|: every interval-th ring
    // either side of the front's start is drawn.
    if (interval > 0 && abs(k) % interval != 0) return unchanged;
    float c = cos(kTwoPi * (x - k)) - 1;
    float a = c * multiply.y / r;
    float f = a;
    if (amplifier > 0) {
        f = k < amplifier ? a * k / amplifier : a;
    } else if (amplifier < 0) {
        int n = -amplifier;
        f = k < n ? -a * (1 - float(k) / n) : 0;
    }
    float2 s = p + d * f;
    return texture0.SampleLevel(sampler0, s / float2(w, h), 0);
}
