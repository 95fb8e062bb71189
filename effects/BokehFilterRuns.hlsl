// レンズブラー's window through running sums: the window's mask is a list of runs, each a stretch of one
// row of the mask with one weight, so that a pixel costs two loads a run instead of two a tap; a run of
// one texel loads that texel. The running sums along every row of the image are held as 32-bit integers
// (each channel scaled so that a run of the window's side can not reach 2^32): a run's sum is then the
// exact difference of two of them, whatever the row holds before it, which 32-bit floats would give only
// to a fraction of the row's whole sum.
#include "Common.hlsli"

cbuffer Constant : register(b0) {
    float4 scale;          // the integer steps of one unit of each channel
    float2 offset;         // output pixel to the window's corner
    int width;             // the image's size
    int height;
    int spanCount;         // runs of more than one texel, first in the list
    int singleCount;       // runs of one texel, after them
    float inverseWeights;  // 1 / the sum of the mask
    int side;              // the window's side d
};

// x: the mask row j, y: the first column, z: one past the last, w: the weight.
static const int kMaxRuns = 4096;
cbuffer Runs : register(b1) { float4 runs[kMaxRuns]; };

Texture2D<uint4> rowSum : register(t0);   // S(x, y) = the sum of texels 0 … x − 1 of row y
Texture2D<float4> image : register(t1);

float4 stretch(int y, int a, int b) { return float4(rowSum.Load(int3(b, y, 0)) - rowSum.Load(int3(a, y, 0))); }

// A window wholly inside the image, as most are, needs no care for the edges.
float4 insideWindow(int2 p) {
    float4 spans = float4(0, 0, 0, 0);
    [loop] for (int k = 0; k < spanCount; ++k) {
        float4 run = runs[k];
        int y = p.y - 1 - (int)run.x;
        spans += run.w * stretch(y, p.x + (int)run.y, p.x + (int)run.z);
    }
    float4 singles = float4(0, 0, 0, 0);
    [loop] for (int n = spanCount; n < spanCount + singleCount; ++n) {
        float4 run = runs[n];
        singles += run.w * image.Load(int3(p.x + (int)run.y, p.y - 1 - (int)run.x, 0));
    }
    return (spans / scale + singles) * inverseWeights;
}

// Beyond the image: transparent, or with clampEdges the edge texel repeated.
float4 runWindow(float2 position, bool clampEdges) {
    int2 p = int2(floor(position + offset));
    if (p.x >= 0 && p.x + side <= width && p.y - side >= 0 && p.y <= height) return insideWindow(p);
    float4 spans = float4(0, 0, 0, 0);
    [loop] for (int k = 0; k < spanCount; ++k) {
        float4 run = runs[k];
        int y = p.y - 1 - (int)run.x;
        int a = p.x + (int)run.y, b = p.x + (int)run.z;
        float4 s = float4(0, 0, 0, 0);
        if (clampEdges) {
            y = clamp(y, 0, height - 1);
            if (a < 0) s += float(min(b, 0) - a) * stretch(y, 0, 1);
            if (b > width) s += float(b - max(a, width)) * stretch(y, width - 1, width);
        } else if (y < 0 || y >= height) {
            continue;
        }
        s += stretch(y, clamp(a, 0, width), clamp(b, 0, width));
        spans += run.w * s;
    }
    float4 singles = float4(0, 0, 0, 0);
    [loop] for (int n = spanCount; n < spanCount + singleCount; ++n) {
        float4 run = runs[n];
        int2 at = int2(p.x + (int)run.y, p.y - 1 - (int)run.x);
        singles += run.w * (clampEdges ? loadTexelClamped(image, at) : loadTexel(image, at));
    }
    return (spans / scale + singles) * inverseWeights;
}

float4 runsExpand(float4 position : SV_Position) : SV_Target0 { return runWindow(position.xy, false); }

float4 runsKept(float4 position : SV_Position) : SV_Target0 { return runWindow(position.xy, true); }
