// 音声波形表示: the sound of the frame as a grid of cells. texture0 is one row of values: samples (left
// plus right) for the waveform, band magnitudes for the spectra. Each cell is drawn only in its middle
// fraction 2 × pad; a gap of 100 % (pad 0) draws nothing.
#include "Common.hlsli"

Texture2D<float> texture0 : register(t0);

cbuffer Constant : register(b0) {
    float4 color;
    int2 size;  // output width and height
    int2 res;   // columns and rows
    float2 pad;
    float vol;
};

bool outsideCell(float fx, float fy) {
    return abs(fx) > pad.x || abs(fy) > pad.y || pad.x <= 0 || pad.y <= 0;
}

// A row from a product that may be far beyond the image: kept within what an int and a float both hold
// exactly before it is truncated, so a huge sample lies just as far beyond the image as any other.
int rowFrom(float v) {
    return (int)trunc(clamp(v, -16777216.0, 16777216.0));
}

// The row of sample k: a sample of 0 lies in the middle row, positive samples lower.
int rowOf(int k) {
    return rowFrom((float)res.y * (loadTexel1(texture0, int2(k, 0)) * vol + 0.5));
}

// Coverage of row j by the segment from row a to row b: rising when a lies above b, falling when below.
// A segment of one row covers nothing of it.
float rampUp(int j, int a, int b) {
    int d = b + 1 - a;
    return d != 0 ? (float)(j - a) / (float)d : 0.0;
}
float rampDown(int j, int a, int b) {
    int d = b - a - 1;
    return d != 0 ? (float)(j - a - 1) / (float)d : 0.0;
}

float4 waveform(float4 position : SV_Position) : SV_Target0 {
    float c = (float)res.x * position.x / (float)size.x;
    float r = (float)res.y * position.y / (float)size.y;
    int i = (int)trunc(c);
    int j = (int)trunc(r);
    if (outsideCell(c - i - 0.5, r - j - 0.5)) return float4(0, 0, 0, 0);
    int hm = rowOf(i - 1), h0 = rowOf(i), h1 = rowOf(i + 1), h2 = rowOf(i + 2);
    if ((h0 <= j && j <= h1 + 1) || (h1 <= j && j <= h0 + 1)) return color;
    // The segments of the neighbouring columns fade towards this one.
    float left = 0.0;
    if (hm <= j && j <= h0 + 1) {
        left = rampUp(j, hm, h0);
    } else if (h0 <= j && j <= hm + 1) {
        left = rampDown(j, hm, h0);
    }
    float a = left;
    if (h2 <= j && j <= h1 + 1) a = left + rampUp(j, h2, h1);
    if (h1 <= j && j <= h2 + 1) a = left + rampDown(j, h2, h1);
    return saturate(a) * color;
}

float4 spectrumCell(float4 position, float r, bool mirrored) {
    float c = (float)res.x * position.x / (float)size.x;
    int i = (int)trunc(c);
    int j = (int)trunc(r);
    if (outsideCell(c - i - 0.5, r - j - 0.5)) return float4(0, 0, 0, 0);
    int b = rowFrom((float)res.y * loadTexel1(texture0, int2(i, 0)) * vol);
    bool lit = mirrored ? j <= b : j < b;
    return lit ? color : float4(0, 0, 0, 0);
}

// Bars grow from the bottom.
float4 spectrum(float4 position : SV_Position) : SV_Target0 {
    return spectrumCell(position, (float)res.y * ((float)size.y - position.y) / (float)size.y, false);
}

// Bars grow from the middle up and down.
float4 mirror(float4 position : SV_Position) : SV_Target0 {
    return spectrumCell(position, (float)res.y * abs((float)size.y - 2.0 * position.y) / (float)size.y, true);
}
