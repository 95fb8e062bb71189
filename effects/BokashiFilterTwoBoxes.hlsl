// ぼかし's expanding blur, both boxes of one axis in one compute pass for large radii. The second box's
// running sum takes the first box's running sum at the pixel and 2 × range2 + 1 pixels back (each itself a
// running sum of the source), so an output pixel costs four loads and the image between the boxes is never
// stored. Expanded, the two boxes one after the other are the convolution of the source with both, grown by
// both radii on each side, which is what this sums (equal to the two passes of
// effects/BokashiFilterCompute.hlsl up to float rounding).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
RWTexture2D<float4> output0 : register(u0);

// As in effects/BokashiFilterCompute.hlsl, a group runs kLines neighbouring lines.
static const int kLines = 8;

cbuffer Constant : register(b0) {
    int width;  // the output's size: width the walk's length, height the number of lines
    int height;
    int range;    // the first box's radius
    int range2;   // the second box's
    float scale;  // 1 / ((2 × range + 1) × (2 × range2 + 1))
};

// One thread a column of the source walks down it and writes the column as a row of the output, so that
// the loads of a group's neighbouring threads lie side by side in memory (a software rasterizer runs them
// in one vector): the horizontal blur is the vertical walk over the transposed image, which the second
// pass transposes back.
[numthreads(kLines, 1, 1)] void expandTransposed(uint3 id : SV_DispatchThreadID) {
    const int column = (int)id.x;  // the source's column, the output's row
    if (column >= height) return;
    const int first = 2 * range + 1, lag = 2 * range2 + 1;
    float4 near = float4(0, 0, 0, 0);  // the first box's sum ending at the pixel
    float4 far = float4(0, 0, 0, 0);   // the same sum ending lag pixels back
    float4 acc = float4(0, 0, 0, 0);   // the second box's sum of the first box's sums
    [loop] for (int i = 0; i < width; ++i) {
        near += loadTexel(texture0, int2(column, i));
        near -= loadTexel(texture0, int2(column, i - first));
        far += loadTexel(texture0, int2(column, i - lag));
        far -= loadTexel(texture0, int2(column, i - lag - first));
        acc += near - far;
        output0[int2(i, column)] = acc * scale;
    }
}

// The same-size boxes, one box a pass (range; scale 1 / (2 × range + 1)), the window centred on the pixel,
// walked down the columns and written transposed in the same way: four passes, vertical, horizontal,
// vertical, horizontal, leave the image the right way round. Beyond the edge the source is transparent or
// its edge pixel repeated.
// repeat is a constant of each entry point, so the choice of load folds away.
float4 edgeTexel(int2 p, bool repeat) {
    if (repeat) return loadTexelClamped(texture0, p);
    return loadTexel(texture0, p);
}

void sameSizeColumn(int column, bool repeat) {
    if (column >= height) return;
    // The window before the first pixel, -range ... range - 1, loads only the texels inside the column (a
    // radius far beyond the image then costs no more than the column, nor meets a renderer's loop limit):
    // beyond it the edge texels repeat, or nothing is added.
    const int length = width;  // the output's row is the source's column
    float4 acc = float4(0, 0, 0, 0);
    [loop] for (int k = 0; k < min(range, length); ++k) acc += loadTexel(texture0, int2(column, k));
    if (repeat) {
        acc += range * loadTexel(texture0, int2(column, 0));
        acc += max(range - length, 0) * loadTexel(texture0, int2(column, length - 1));
    }
    [loop] for (int i = 0; i < width; ++i) {
        acc += edgeTexel(int2(column, i + range), repeat);
        output0[int2(i, column)] = acc * scale;
        acc -= edgeTexel(int2(column, i - range), repeat);
    }
}

[numthreads(kLines, 1, 1)] void transparentTransposed(uint3 id : SV_DispatchThreadID) {
    sameSizeColumn((int)id.x, false);
}
[numthreads(kLines, 1, 1)] void repeatTransposed(uint3 id : SV_DispatchThreadID) {
    sameSizeColumn((int)id.x, true);
}
