// ぼかし's box passes as pixel shaders that read two window texels with one linear sample. Every texel of a
// box has the same weight, so a sample half-way between two neighbours returns their mean: a window of
// 2 × range + 1 texels takes range such samples and one more at the last texel's centre, about half the
// reads of the one-load-a-texel passes of effects/BokashiFilter.hlsl, with the same sums up to the
// sampler's interpolation rounding. What lies beyond the edge comes from the sampler bound at s0: a
// transparent border for the expand and transparent-edge passes, clamping for the repeated edge.
#include "BokashiFilterConstants.hlsli"

SamplerState sampler0 : register(s0);

// The window's first texel lies `start` texels from the pixel along `step`.
float4 windowSum(float2 pixel, float2 step, int start) {
    float w, h;
    texture0.GetDimensions(w, h);
    const float2 texel = 1 / float2(w, h);
    // pixel is a texel centre; the first pair's midpoint lies half a texel past the first texel's centre.
    const float2 first = (pixel + step * (start + 0.5)) * texel;
    const float2 stride = step * 2 * texel;
    float4 pairs = float4(0, 0, 0, 0);
    [loop] for (int k = 0; k < range; ++k) pairs += texture0.SampleLevel(sampler0, first + stride * k, 0);
    const float4 last = texture0.SampleLevel(sampler0, (pixel + step * (start + 2 * range)) * texel, 0);
    return (2 * pairs + last) * divive;
}

#include "BokashiFilterWindows.hlsli"
