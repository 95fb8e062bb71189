// ぼかし's box passes as pixel shaders: every output pixel sums its whole window of 2 × range + 1 texels
// along one axis with integer loads. Colours are premultiplied; all four channels are summed alike.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    int width;     // the output's size
    int height;
    int range;     // the box radius
    float divive;  // 1 / (2 × range + 1)
};

// The output is 2 × range larger along the axis than the source: output x takes the source window
// x - 2 × range ... x, so that nothing is cut off.
float4 expandSum(int2 p, int2 step) {
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = 0; k <= 2 * range; ++k) sum += loadTexel(texture0, p - step * k);
    return sum * divive;
}

// Same size; beyond the edge is transparent.
float4 transparentSum(int2 p, int2 step) {
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = -range; k <= range; ++k) sum += loadTexel(texture0, p + step * k);
    return sum * divive;
}

// Same size; beyond the edge the nearest edge texel repeats.
float4 repeatSum(int2 p, int2 step) {
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = -range; k <= range; ++k) sum += loadTexelClamped(texture0, p + step * k);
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
