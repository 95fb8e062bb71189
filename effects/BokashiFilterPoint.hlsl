// ぼかし's box passes as pixel shaders that read every texel of the window as a point sample: the sums of
// effects/BokashiFilter.hlsl, texel for texel in the same order, but what lies beyond the edge comes from
// the sampler bound at s0 (a transparent border for the expand and transparent-edge passes, clamping for
// the repeated edge) instead of a test a tap. A software rasterizer finds a sample's texture level once a
// draw, where a load works out the level, and with it the row stride and level offset, pixel by pixel:
// the samples cost about two thirds of the loads (a 1080p frame, one thread: radius 20 330 against 470 ms).
// Colours are premultiplied; all four channels are summed alike.
#include "BokashiFilterConstants.hlsli"
#include "QuadPartner.hlsli"

SamplerState sampler0 : register(s0);

// The window of 2 × range + 1 texels along step whose first texel lies `start` texels from the pixel.
float4 windowSum(float2 pixel, float2 step, int start) {
    // The source's own size: an expanding pass's output is 2 × range longer along its axis (less when the
    // buffer's size limit cut it).
    float w, h;
    texture0.GetDimensions(w, h);
    const float2 texel = 1 / float2(w, h);
    // pixel is the output pixel's centre; the same coordinate in the source is a texel centre.
    const float2 first = (pixel + step * start) * texel;
    const float2 stride = step * texel;
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = 0; k <= 2 * range; ++k) sum += texture0.SampleLevel(sampler0, first + stride * k, 0);
    return sum * divive;
}

#include "BokashiFilterWindows.hlsli"

// Both radius-1 boxes with the repeated edge, vertical then horizontal, in one pass (a filter object's
// blur of 範囲 1 or 2): the 3 × 3 window's mean. The four pixels of a 2 × 2 quad need the quad's 4 × 4
// texels between them, so each reads only the 2 × 2 texels of its own corner (the texel under it, the one
// away from its partner across x, across y and across the corner) and takes the rest from its partners
// through fine derivatives (about two thirds of the two passes' cost). The clamping sampler repeats the
// edge texel for a read past the image, which is what the pixel next to the edge needs, also where a quad
// reaches past an odd-sized image's last row or column.
float4 repeatBox1(float4 position : SV_Position) : SV_Target0 {
    int sx, sy;
    float kx, ky;
    quadPartner(position.x, ddx_fine(position.x), width, sx, kx);
    quadPartner(position.y, ddy_fine(position.y), height, sy, ky);
    // The output is the source's size, and the pixel's centre is its texel's centre.
    const float2 texel = 1 / float2(width, height);
    const float2 uv = position.xy * texel;
    const float2 outward = -float2(sx, sy) * texel;  // away from the quad's centre
    float4 here = texture0.SampleLevel(sampler0, uv, 0);
    float4 acrossX = texture0.SampleLevel(sampler0, uv + float2(outward.x, 0), 0);
    float4 acrossY = texture0.SampleLevel(sampler0, uv + float2(0, outward.y), 0);
    float4 corner = texture0.SampleLevel(sampler0, uv + outward, 0);
    // The three texels of this pixel's row and of the row beyond it, the middle one from the partner.
    float4 row = acrossX + here + (here + kx * ddx_fine(here));
    float4 outerRow = corner + acrossY + (acrossY + kx * ddx_fine(acrossY));
    // The third row is the row the partner across y holds as its own.
    float4 partnerRow = row + ky * ddy_fine(row);
    return (outerRow + row + partnerRow) * (1.0 / 9);
}
