// ぼかし's box passes as pixel shaders: every output pixel sums its whole window of 2 × range + 1 texels
// along one axis with integer loads. Colours are premultiplied; all four channels are summed alike. These
// serve a device without the program's samplers; with them the same sums read point samples
// (effects/BokashiFilterPoint.hlsl).

#include "BokashiFilterConstants.hlsli"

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
