// What every pass of ぼかし's window sums reads: the source at t0 and one pass's constants at b0
// (BokashiFilter::Constants, 16 bytes).

#ifndef MOBRIX_BOKASHI_FILTER_CONSTANTS_HLSLI
#define MOBRIX_BOKASHI_FILTER_CONSTANTS_HLSLI

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    int width;     // the output's size
    int height;
    int range;     // the box radius
    float divive;  // 1 / (2 × range + 1)
};

#endif
