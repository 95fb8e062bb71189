// レンズブラー's running sums along the rows of the image, as 32-bit integers (see BokehFilterRuns.hlsl),
// whose first constants these are.
#include "Common.hlsli"

cbuffer Constant : register(b0) {
    float4 scale;  // the integer steps of one unit of each channel
    float2 offset;
    int width;     // the image's size
    int height;
};

// One thread a row: S(x, y) = the sum of the image's texels 0 … x − 1 of row y, for x = 0 … width.
Texture2D<float4> image : register(t0);
RWTexture2D<uint4> sums : register(u0);

static const float kLargest = 65504;  // the largest half float: no channel of the image goes beyond it
static const int kLines = 8;

[numthreads(1, kLines, 1)] void rowSums(uint3 id : SV_DispatchThreadID) {
    int y = (int)id.y;
    if (y >= height) return;
    uint4 acc = uint4(0, 0, 0, 0);
    sums[int2(0, y)] = acc;
    [loop] for (int x = 0; x < width; ++x) {
        float4 v = clamp(image.Load(int3(x, y, 0)), 0, kLargest);
        acc += uint4(v * scale + 0.5);
        sums[int2(x + 1, y)] = acc;
    }
}

