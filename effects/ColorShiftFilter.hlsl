// 色ずれ: red, green and blue sampled at their own offsets (bilinear, transparent outside), alpha the mean
// of the three samples' alphas; the A kinds scale the colour by that alpha. 強さ mixes the result with
// the unshifted pixel.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer Constant : register(b0) {
    float2 inverseSize;
    float2 offset;
    float2 offsetR;
    float2 offsetG;
    float2 offsetB;
    float alpha;
    int mode;
};

float4 combined(float4 r, float4 g, float4 b) {
    float a = (r.a + g.a + b.a) / 3;
    float3 c = float3(r.r, g.g, b.b);
    return float4(mode == 0 ? c * a : c, a);
}

// The entry points come in pairs: with 強さ below 100 the unshifted pixel is mixed in; at 100 the result
// is the shifted pixel alone, and that load is left out.
float4 sampledShift(float4 position, bool mixed) {
    float2 p = position.xy + offset;
    float2 uv = p * inverseSize;
    float4 shifted = combined(texture0.SampleLevel(sampler0, uv + offsetR, 0),
                              texture0.SampleLevel(sampler0, uv + offsetG, 0),
                              texture0.SampleLevel(sampler0, uv + offsetB, 0));
    if (!mixed) return shifted;
    float4 unshifted = loadTexel(texture0, int2(floor(p)));
    return unshifted + (shifted - unshifted) * alpha;
}

float4 shift(float4 position : SV_Position) : SV_Target0 { return sampledShift(position, true); }
float4 shiftFull(float4 position : SV_Position) : SV_Target0 { return sampledShift(position, false); }

// A shift by whole pixels samples texel centres, where the bilinear sample is the texel itself: the
// texels are loaded instead (0 outside, as the transparent border gives). The pass runs only for shifts
// within a thousandth of whole pixels and of at most twice the largest side, so an offset taken back from
// texture coordinates to pixels is within far less than half a pixel of its whole number.
int2 wholePixels(float2 uvOffset) {
    uint w, h;
    texture0.GetDimensions(w, h);
    return int2(round(uvOffset * float2(w, h)));
}

float4 wholeShift(float4 position, bool mixed) {
    int2 p = int2(floor(position.xy + offset));
    float4 shifted = combined(loadTexel(texture0, p + wholePixels(offsetR)),
                              loadTexel(texture0, p + wholePixels(offsetG)),
                              loadTexel(texture0, p + wholePixels(offsetB)));
    if (!mixed) return shifted;
    float4 unshifted = loadTexel(texture0, p);
    return unshifted + (shifted - unshifted) * alpha;
}

float4 shiftWhole(float4 position : SV_Position) : SV_Target0 { return wholeShift(position, true); }
float4 shiftWholeFull(float4 position : SV_Position) : SV_Target0 { return wholeShift(position, false); }
