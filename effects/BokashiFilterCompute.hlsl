// ぼかし's box passes as compute shaders for large radii: one thread a row (horizontal passes) or a column
// (vertical passes) slides a running sum along the line, so the cost per pixel does not grow with the
// radius. The sums equal those of effects/BokashiFilter.hlsl up to float rounding.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
RWTexture2D<float4> output0 : register(u0);

cbuffer Constant : register(b0) {
    int width;     // the output's size
    int height;
    int range;     // the box radius
    float divide;  // 1 / (2 × range + 1)
};

// The line starts at `start` and runs `count` output pixels along `step`.
void expandLine(int2 start, int2 step, int count) {
    float4 acc = float4(0, 0, 0, 0);
    [loop] for (int i = 0; i < count; ++i) {
        int2 p = start + step * i;
        acc += loadTexel(texture0, p);
        output0[p] = acc * divide;
        acc -= loadTexel(texture0, p - step * (2 * range));
    }
}

void transparentLine(int2 start, int2 step, int count) {
    // The window before the first pixel, -range ... range - 1, counts only the texels inside the line, so
    // that a radius far beyond the image costs no more than the line (nor meets a renderer's loop limit).
    float4 acc = float4(0, 0, 0, 0);
    [loop] for (int k = 0; k < min(range, count); ++k) acc += loadTexel(texture0, start + step * k);
    [loop] for (int i = 0; i < count; ++i) {
        int2 p = start + step * i;
        acc += loadTexel(texture0, p + step * range);
        output0[p] = acc * divide;
        acc -= loadTexel(texture0, p - step * range);
    }
}

void repeatLine(int2 start, int2 step, int count) {
    // The window before the first pixel, -range ... range - 1: range repeats of the first texel, the
    // texels inside the line, and the last one repeated for the rest.
    float4 acc = range * loadTexel(texture0, start);
    [loop] for (int k = 0; k < min(range, count); ++k) acc += loadTexel(texture0, start + step * k);
    acc += max(range - count, 0) * loadTexel(texture0, start + step * (count - 1));
    [loop] for (int i = 0; i < count; ++i) {
        int2 p = start + step * i;
        acc += loadTexelClamped(texture0, p + step * range);
        output0[p] = acc * divide;
        acc -= loadTexelClamped(texture0, p - step * range);
    }
}

// Each group runs kLines neighbouring lines: the software rasterizer runs a group's threads side by side
// in its vector lanes, which a group of one thread leaves empty. Threads past the last line do nothing.
static const int kLines = 8;

[numthreads(1, kLines, 1)] void expandHorizontal(uint3 id : SV_DispatchThreadID) {
    if ((int)id.y < height) expandLine(int2(0, id.y), int2(1, 0), width);
}
[numthreads(kLines, 1, 1)] void expandVertical(uint3 id : SV_DispatchThreadID) {
    if ((int)id.x < width) expandLine(int2(id.x, 0), int2(0, 1), height);
}
[numthreads(1, kLines, 1)] void transparentHorizontal(uint3 id : SV_DispatchThreadID) {
    if ((int)id.y < height) transparentLine(int2(0, id.y), int2(1, 0), width);
}
[numthreads(kLines, 1, 1)] void transparentVertical(uint3 id : SV_DispatchThreadID) {
    if ((int)id.x < width) transparentLine(int2(id.x, 0), int2(0, 1), height);
}
[numthreads(1, kLines, 1)] void repeatHorizontal(uint3 id : SV_DispatchThreadID) {
    if ((int)id.y < height) repeatLine(int2(0, id.y), int2(1, 0), width);
}
[numthreads(kLines, 1, 1)] void repeatVertical(uint3 id : SV_DispatchThreadID) {
    if ((int)id.x < width) repeatLine(int2(id.x, 0), int2(0, 1), height);
}
