// ぼかし's box passes as pixel shaders: every output pixel sums its whole window of 2 × range + 1 texels
// along one axis with integer loads. Colours are premultiplied; all four channels are summed alike.
#include "QuadPartner.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState pointClamp : register(s0);  // repeatBox1's texels

cbuffer Constant : register(b0) {
    int width;     // the output's size
    int height;
    int range;     // the box radius
    float divive;  // 1 / (2 × range + 1)
};

// The bounds are found once a pixel, not by a size query and a two-axis test a tap: only the pass's axis
// can leave the source, and its length is the same for every pixel of the draw.

// The texel `along` steps from p along the axis, transparent outside [0, length).
float4 loadAlong(int2 p, int2 step, int along, int length) {
    int2 q = p + step * along;
    int c = dot(q, step);
    return c >= 0 && c < length ? texture0.Load(int3(q, 0)) : float4(0, 0, 0, 0);
}

// The length of the output along the pass's axis.
int axisLength(int2 step) { return step.x != 0 ? width : height; }

// The output is 2 × range larger along the axis than the source: output x takes the source window
// x - 2 × range ... x, so that nothing is cut off.
float4 expandSum(int2 p, int2 step) {
    // The source's own length (once a pixel): an output cut at the size limit is not 2 × range longer.
    uint w, h;
    texture0.GetDimensions(w, h);
    int length = step.x != 0 ? (int)w : (int)h;
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = 0; k <= 2 * range; ++k) sum += loadAlong(p, step, -k, length);
    return sum * divive;
}

// Same size; beyond the edge is transparent.
float4 transparentSum(int2 p, int2 step) {
    int length = axisLength(step);
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = -range; k <= range; ++k) sum += loadAlong(p, step, k, length);
    return sum * divive;
}

// Same size; beyond the edge the nearest edge texel repeats.
float4 repeatSum(int2 p, int2 step) {
    int last = axisLength(step) - 1;
    int c = dot(p, step);
    int2 across = p - step * c;
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = -range; k <= range; ++k) sum += texture0.Load(int3(across + step * clamp(c + k, 0, last), 0));
    return sum * divive;
}

float4 expandHorizontal(float4 position : SV_Position) : SV_Target0 {
    return expandSum(int2(position.xy), int2(1, 0));
}
float4 expandVertical(float4 position : SV_Position) : SV_Target0 {
    return expandSum(int2(position.xy), int2(0, 1));
}
float4 transparentHorizontal(float4 position : SV_Position) : SV_Target0 {
    return transparentSum(int2(position.xy), int2(1, 0));
}
float4 transparentVertical(float4 position : SV_Position) : SV_Target0 {
    return transparentSum(int2(position.xy), int2(0, 1));
}
float4 repeatHorizontal(float4 position : SV_Position) : SV_Target0 {
    return repeatSum(int2(position.xy), int2(1, 0));
}
float4 repeatVertical(float4 position : SV_Position) : SV_Target0 {
    return repeatSum(int2(position.xy), int2(0, 1));
}

// Radius 1 with the repeated edge (a filter object's blur of 範囲 1 or 2): the three loads of repeatSum
// written out, in the same order, without the loop around them.
float4 repeatSum1(int2 p, int2 step) {
    int last = axisLength(step) - 1;
    int c = dot(p, step);
    int2 across = p - step * c;
    float4 sum = texture0.Load(int3(across + step * max(c - 1, 0), 0));
    sum += texture0.Load(int3(p, 0));
    sum += texture0.Load(int3(across + step * min(c + 1, last), 0));
    return sum * divive;
}

float4 repeatHorizontal1(float4 position : SV_Position) : SV_Target0 {
    return repeatSum1(int2(position.xy), int2(1, 0));
}
float4 repeatVertical1(float4 position : SV_Position) : SV_Target0 {
    return repeatSum1(int2(position.xy), int2(0, 1));
}

// Both radius-1 boxes with the repeated edge, vertical then horizontal, in one pass: the 3 × 3 window's
// mean. The four pixels of a 2 × 2 quad need the quad's 4 × 4 texels between them, so each reads only the
// 2 × 2 texels of its own corner (the texel under it, the one away from its partner across x, across y and
// across the corner) and takes the rest from its partners through fine derivatives. The texels are point
// samples of the clamping sampler bound at s0: it repeats the edge texel for a read past the image, which
// is what the pixel next to the edge needs, also where a quad reaches past an odd-sized image's last row or
// column. (A software rasterizer finds a sample's texture level once a draw, but a load's level for every
// pixel, and with it each pixel's row stride and level offset: the samples take a tenth off the frame.)
float4 repeatBox1(float4 position : SV_Position) : SV_Target0 {
    int sx, sy;
    float kx, ky;
    quadPartner(position.x, ddx_fine(position.x), width, sx, kx);
    quadPartner(position.y, ddy_fine(position.y), height, sy, ky);
    // position.xy is the pixel's centre, which is its texel's centre.
    const float2 texel = 1 / float2(width, height);
    const float2 uv = position.xy * texel;
    const float2 outward = -float2(sx, sy) * texel;  // away from the quad's centre
    float4 here = texture0.SampleLevel(pointClamp, uv, 0);
    float4 acrossX = texture0.SampleLevel(pointClamp, uv + float2(outward.x, 0), 0);
    float4 acrossY = texture0.SampleLevel(pointClamp, uv + float2(0, outward.y), 0);
    float4 corner = texture0.SampleLevel(pointClamp, uv + outward, 0);
    // The three texels of this pixel's row and of the row beyond it, the middle one from the partner.
    float4 row = acrossX + here + (here + kx * ddx_fine(here));
    float4 outerRow = corner + acrossY + (acrossY + kx * ddx_fine(acrossY));
    // The third row is the row the partner across y holds as its own.
    float4 partnerRow = row + ky * ddy_fine(row);
    return (outerRow + row + partnerRow) * (1.0 / 9);
}
