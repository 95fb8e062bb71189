// レンズブラー's window through running sums: the window's mask is a list of runs, each a stretch of one
// row of the mask with one weight, so a pixel costs two loads a run instead of two a tap. The running
// sums along every row of the image are held as 32-bit integers (each channel scaled so that a run of the
// window's side can not reach 2^32): a run's sum is then the exact difference of two of them, whatever
// the row holds before it, which 32-bit floats would give only to a fraction of the row's whole sum.
#include "Common.hlsli"

cbuffer Constant : register(b0) {
    float4 scale;         // the integer steps of one unit of each channel
    float2 offset;        // output pixel to the window's corner
    int width;            // the image's size
    int height;
    int runCount;         // runs of the window
    int clampEdges;       // 1: positions beyond the image take its edge texel, 0: transparent
    float inverseWeights; // 1 / the sum of the mask
    float padding;
};

// The window: t0 the running sums, t1 the runs (x: the mask row j, y: the first column, z: one past the
// last, w: the weight).
Texture2D<uint4> rowSum : register(t0);
Texture2D<float4> runs : register(t1);

float4 stretch(int y, int a, int b) { return float4(rowSum.Load(int3(b, y, 0)) - rowSum.Load(int3(a, y, 0))); }

float4 runWindow(float2 position) {
    int2 p = int2(floor(position + offset));
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = 0; k < runCount; ++k) {
        float4 run = runs.Load(int3(k, 0, 0));
        int y = p.y - 1 - (int)run.x;
        int a = p.x + (int)run.y, b = p.x + (int)run.z;
        float4 s = float4(0, 0, 0, 0);
        if (clampEdges != 0) {
            y = clamp(y, 0, height - 1);
            // The stretches beyond either edge repeat the edge texel.
            if (a < 0) s += float(min(b, 0) - a) * stretch(y, 0, 1);
            if (b > width) s += float(b - max(a, width)) * stretch(y, width - 1, width);
        } else if (y < 0 || y >= height) {
            continue;
        }
        s += stretch(y, clamp(a, 0, width), clamp(b, 0, width));
        sum += run.w * s;
    }
    return sum / scale * inverseWeights;
}

float4 runsWindow(float4 position : SV_Position) : SV_Target0 { return runWindow(position.xy); }
