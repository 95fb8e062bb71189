// 縁取り's outline: the input's coverage summed over a round window of radius `range` (weights falling
// from the middle), smoothed up to `limit`, coloured or filled with the pattern tiled from the outline's
// top-left corner (t1). The direct passes draw the input over the outline in the same pass; the wide
// passes take their taps from a reduced image with the sampler s0 and leave the input to a pass of its own.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> texture1 : register(t1);
SamplerState sampler0 : register(s0);
cbuffer Constant : register(b0) {
    float4 color;
    float2 offset;
    float2 step;
    float2 ratio;
    int range;
    float inverseRange;
    float limit;
    int tapPairs;
};

// The outline's taps of non-zero weight, heaviest first: (offset, weight) twice a register, the
// offset packed as dx + 128 + 256 (dy + 128). The last kStartRegisters registers hold, four to a
// register, the first pair with a tap n or more taps from the middle, for n = 0 … 255.
static const int kMaxTapPairs = 4096;
static const int kStartRegisters = 64;
cbuffer Taps : register(b1) { float4 taps[kMaxTapPairs]; };

// The first pair that can reach the image from a window whose middle lies `clear` taps away from it
// along each axis (0 inside): every tap nearer the middle than the length of `clear` falls outside
// the image, as it would have to come closer along one of the axes.
int firstPair(float2 clear) {
    int n = min((int)length(clear), 255);
    return (int)taps[kMaxTapPairs - kStartRegisters + (n >> 2)][n & 3];
}

float smooth01(float x) { return x * x * (3 - 2 * x); }

int2 tapOffset(float packed) {
    int p = (int)packed;
    return int2((p & 255) - 128, (p >> 8) - 128);
}

// The taps' weights are at least 0 and so is the coverage, so the sum only grows: once it reaches the
// limit the outline is full and the rest of the window can not change it.
// A window beyond the image starts at the first taps that can reach it (one inside at the first tap).
// Every window takes the same loop of checked loads: a software rasterizer runs both sides of a branch,
// and each loop at least once, so a loop of its own for windows inside the image costs more than the
// checks it spares.
// Only the first `pairs` pairs are summed (0: none, for a pixel the outline can not show through).
float coverage(float2 position, int pairs) {
    int2 base = int2(position) + int2(offset);
    uint w, h;
    texture0.GetDimensions(w, h);
    float acc = 0;
    int2 clear = max(max(-base, base - int2((int)w - 1, (int)h - 1)), 0);
    [loop] for (int k = firstPair(float2(clear)); k < pairs; ++k) {
        float4 pair = taps[k];
        acc += loadTexel(texture0, base + tapOffset(pair.x)).a * pair.y;
        acc += loadTexel(texture0, base + tapOffset(pair.z)).a * pair.w;
        if (acc >= limit) break;
    }
    return smooth01(saturate(acc / limit));
}

// The wide taps lie on the grid from `origin`, `range` steps from the middle tap on either side. A linear
// sample reads nothing when both its texels lie beyond the reduced image (a texel position of -1 or less,
// or of its size or more; a hundredth of a texel kept clear of the rounding).
float wideCoverage(float2 position) {
    float2 origin = position * ratio + offset + float(range) * step;
    uint w, h;
    texture0.GetDimensions(w, h);
    float2 size = float2(w, h);
    float2 middle = origin * size - 0.5;
    float2 clear = max(max(-1.01 - middle, middle - size - 0.01) / (step * size), 0);
    float acc = 0;
    [loop] for (int k = firstPair(clear); k < tapPairs; ++k) {
        float4 pair = taps[k];
        acc += texture0.SampleLevel(sampler0, origin + float2(tapOffset(pair.x)) * step, 0).a * pair.y;
        acc += texture0.SampleLevel(sampler0, origin + float2(tapOffset(pair.z)) * step, 0).a * pair.w;
        if (acc >= limit) break;
    }
    return smooth01(saturate(acc / limit));
}

// The pattern texel under the output pixel, the pattern repeated.
float4 patternAt(float2 position) {
    uint w, h;
    texture1.GetDimensions(w, h);
    return texture1.Load(int3(wrapIndex(int2(position), int2((int)w, (int)h)), 0));
}

// The input pixel over the outline's paint, premultiplied. Where the input is opaque the outline does not
// show, so its window sums no taps (a loop count of 0 rather than a branch, both sides of which a software
// rasterizer runs).
float4 overOutline(float2 position, float4 paint) {
    float4 image = loadTexel(texture0, int2(position) + int2(offset));
    return image + (1 - image.a) * coverage(position, image.a == 1 ? 0 : tapPairs) * paint;
}

float4 outline(float4 position : SV_Position) : SV_Target0 { return overOutline(position.xy, color); }

float4 wideOutline(float4 position : SV_Position) : SV_Target0 { return wideCoverage(position.xy) * color; }

float4 patternOutline(float4 position : SV_Position) : SV_Target0 {
    return overOutline(position.xy, patternAt(position.xy));
}

float4 widePatternOutline(float4 position : SV_Position) : SV_Target0 {
    return wideCoverage(position.xy) * patternAt(position.xy);
}
