// レンズブラー's large window on the reduced image through running sums. The window's samples lie on a
// lattice: the sample of tap (i, j) for output pixel q falls at t = q.x + i × s along x and at
// w = q.y − (j + 1) × s along y, with positions x(t) = originX + t × stepX and y(w) = originY + w × stepY
// in reduced texels. So each row of the reduced image is first resampled at every x(t) (the linear
// filter along x) and summed with stride s into 32-bit integers (scaled as in BokehFilterRuns.hlsl); a
// run of the mask's row j is then the difference of two sums on each of the two rows around y(w),
// weighed by the linear filter along y. Beyond the reduced image a sample reads transparent texels, or
// with clampEdges the edge texel.
#include "Common.hlsli"

cbuffer Constant : register(b0) {
    float4 scale;     // the integer steps of one unit of each channel
    float originX;    // reduced texel position of t = 0
    float stepX;      // reduced texels a pixel along x
    float originY;    // reduced texel position of w = 0
    float stepY;      // reduced texels a pixel along y
    int stride;       // s
    int count;        // the lattice positions t = 0 … count − 1
    int reducedWidth;
    int reducedHeight;
    int unused;
    int clampEdges;
    float inverseWeights;  // 1 / the sum of the mask
    int side;              // the mask's side d'
};

// The sums: S(t + s, row) = the sum of the samples at t, t − s, t − 2s, … ≥ 0 of the row; S(c, row) = 0
// for c < s. One thread a row and residue of t modulo s.
Texture2D<float4> reduced : register(t1);
RWTexture2D<uint4> sums : register(u0);

static const float kLargest = 65504;  // the largest half float: no channel of the image goes beyond it
static const int kLines = 8;

float4 reducedTexel(int x, int row) {
    if (clampEdges != 0) return reduced.Load(int3(clamp(x, 0, reducedWidth - 1), row, 0));
    if (x < 0 || x >= reducedWidth) return float4(0, 0, 0, 0);
    return reduced.Load(int3(x, row, 0));
}

[numthreads(kLines, 1, 1)] void strideSums(uint3 id : SV_DispatchThreadID) {
    int index = (int)id.x;
    if (index >= stride * reducedHeight) return;
    int row = index / stride, c = index % stride;
    uint4 acc = uint4(0, 0, 0, 0);
    sums[int2(c, row)] = acc;
    [loop] for (int t = c; t < count; t += stride) {
        float x = originX + float(t) * stepX;
        float x0 = floor(x);
        float4 v = lerp(reducedTexel(int(x0), row), reducedTexel(int(x0) + 1, row), x - x0);
        acc += uint4(clamp(v, 0, kLargest) * scale + 0.5);
        sums[int2(t + stride, row)] = acc;
    }
}

// x: the mask row j, y: the first column, z: one past the last, w: the weight; the runs of more than one
// texel first, then those of one, each part in row order. The last kRowStartRegisters registers hold
// where each row's runs start: in the first part at float 4 × (kMaxRuns − kRowStartRegisters) + j, in
// the second 128 floats on, for j = 0 … the mask's side (its end).
static const int kMaxRuns = 4096;
static const int kRowStartRegisters = 64;
cbuffer Runs : register(b1) { float4 runs[kMaxRuns]; };

int rowStart(int part, int j) {
    int at = part * 128 + j;
    return (int)runs[kMaxRuns - kRowStartRegisters + (at >> 2)][at & 3];
}

Texture2D<uint4> strideSum : register(t0);

// The samples of columns [a, b) of the window on one reduced row (nothing from rows beyond the image
// unless the edges repeat).
float4 rowRun(int row, int x, int a, int b) {
    if (clampEdges != 0) {
        row = clamp(row, 0, reducedHeight - 1);
    } else if (row < 0 || row >= reducedHeight) {
        return float4(0, 0, 0, 0);
    }
    return float4(strideSum.Load(int3(x + b * stride, row, 0)) - strideSum.Load(int3(x + a * stride, row, 0)));
}

// The runs of mask row j read the two reduced rows around y(j) = originY + (q.y − (j + 1) s) stepY,
// which falls with j; beyond the image (edges not repeated) only the rows j with −1 < y(j) < the
// reduced height can read anything, so the others are left out (one more kept on either side), and so
// are the columns beyond it.
float4 reducedRuns(float4 position : SV_Position) : SV_Target0 {
    int2 q = int2(position.xy);
    float4 sum = float4(0, 0, 0, 0);
    float at = originY + float(q.y) * stepY, perRow = float(stride) * stepY;
    int jLow = 0, jHigh = side, iLow = 0, iHigh = side;
    if (clampEdges == 0) {
        jLow = clamp((int)floor((at - float(reducedHeight)) / perRow) - 2, 0, side);
        jHigh = clamp((int)ceil((at + 1) / perRow) + 1, jLow, side);
        // Likewise the columns i whose samples x(q.x + i s) lie within −1 < x < the reduced width: the
        // others read 0, so cutting them off a run leaves its sum as it is.
        float left = ((-1 - originX) / stepX - float(q.x)) / float(stride);
        float right = ((float(reducedWidth) - originX) / stepX - float(q.x)) / float(stride);
        iLow = clamp((int)floor(left) - 1, 0, side);
        iHigh = clamp((int)ceil(right) + 1, iLow, side);
    }
    [unroll] for (int part = 0; part < 2; ++part) {
        [loop] for (int k = rowStart(part, jLow); k < rowStart(part, jHigh); ++k) {
            float4 run = runs[k];
            float y = originY + float(q.y - ((int)run.x + 1) * stride) * stepY;
            float y0 = floor(y);
            int a = max((int)run.y, iLow), b = min((int)run.z, iHigh);
            if (a >= b) continue;
            float4 top = rowRun(int(y0), q.x, a, b), bottom = rowRun(int(y0) + 1, q.x, a, b);
            sum += run.w * lerp(top, bottom, y - y0);
        }
    }
    return sum / scale * inverseWeights;
}
