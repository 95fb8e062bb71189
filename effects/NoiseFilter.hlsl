// ノイズ: six octaves of value noise over the 256 x 256 noise texture (Type4: the texture of shuffled
// values, sampled), thresholded and scaled by the strength into an alpha that the blend state multiplies
// into the image.
#include "Common.hlsli"

Texture2D<float> noiseTexture : register(t0);
// The noise texture's lattice values with their neighbours: texel (x, y) holds the values at (x, y),
// (x + 1, y), (x, y + 1) and (x + 1, y + 1), wrapping, so that one load gives a cell's four corners.
Texture2D<float4> cornerTexture : register(t1);
SamplerState loopSampler : register(s0);

cbuffer Constant : register(b0) {
    float3 step;
    int type;
    float2 offset;
    float2 cycle;
    float accelerate;
    float level;
    float limit;
    float limitRatio;
};

static const float kPi = 3.1415927;

// The four lattice values of the cell at q in plane z: the corners (x, y), (x + 1, y), (x, y + 1) and
// (x + 1, y + 1) of texel ((x + 79 z) mod 256, (y + 79 z) mod 256), the remainder taken positive so that
// negative positions tile.
float4 cell(int2 q, int z) {
    int s = 79 * z;
    return cornerTexture.Load(int3((q.x + s) & 255, (q.y + s) & 255, 0));
}

float valueNoise(float3 p) {
    float3 i = floor(p);
    float3 f = p - i;
    float3 w = (1 - cos(kPi * f)) / 2;
    int3 q = int3(i);
    float4 near = cell(q.xy, q.z), far = cell(q.xy, q.z + 1);
    float x00 = lerp(near.x, near.y, w.x);
    float x10 = lerp(near.z, near.w, w.x);
    float x01 = lerp(far.x, far.y, w.x);
    float x11 = lerp(far.z, far.w, w.x);
    return lerp(lerp(x00, x10, w.y), lerp(x01, x11, w.y), w.z);
}

// The corner texture from the noise texture (a pass over its 256 x 256 texels).
float4 corners(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    return float4(noiseTexture.Load(int3(p, 0)), noiseTexture.Load(int3((p.x + 1) & 255, p.y, 0)),
                  noiseTexture.Load(int3(p.x, (p.y + 1) & 255, 0)),
                  noiseTexture.Load(int3((p.x + 1) & 255, (p.y + 1) & 255, 0)));
}

// The octave sum: the last, coarsest octave weighs most.
float octaves(float2 p, bool absolute) {
    float3 q = float3(p, accelerate);
    float s = 0;
    for (int k = 0; k < 6; ++k) {
        float v = valueNoise(q);
        s = s * 0.5 + (absolute ? abs(v) : v);
        q = q * 0.5 + step;
    }
    return s;
}

float noiseAt(float2 p) {
    switch (type) {
        case 0:
            return saturate((octaves(p, false) + 0.5 - limit) * limitRatio);
        case 1:
            return saturate((1 - 2 * octaves(p, true) - limit) * limitRatio);
        case 2:
            return saturate((2 * octaves(p, true) - limit) * limitRatio);
        case 3: {
            float k = floor(10 * accelerate);
            float t = frac(10 * accelerate);
            // Plane k is the texture shifted by 79 k texels, which repeats every 256 planes (79 whole turns
            // of the wrapping texture). The shift is taken within one turn: 79 k itself reaches millions,
            // where a float no longer holds the position between two texels.
            int plane = int(k);
            float2 a0 = p + float((79 * plane) & 255) + 0.5;
            float2 b0 = p + float((79 * (plane + 1)) & 255) + 0.5;
            float a = noiseTexture.SampleLevel(loopSampler, a0 / 256, 0);
            float b = noiseTexture.SampleLevel(loopSampler, b0 / 256, 0);
            return saturate(a + (b - a) * t - limit);
        }
        case 4: {
            float s = octaves(p, true);
            return saturate((0.5 + 0.5 * sin(4 * kPi * (0.5 - s + p.x / 256)) - limit) * limitRatio);
        }
        case 5: {
            float s = octaves(p, false);
            return saturate((0.5 + 0.5 * sin(2 * kPi * sin(8 * kPi * s)) - limit) * limitRatio);
        }
        default:
            return 0;
    }
}

float4 main(float4 position : SV_Position) : SV_Target0 {
    float2 p = floor(position.xy) * cycle + offset;
    float n = noiseAt(p);
    float a = level > 1 ? (2 - level) * n : 1 - level * (1 - n);
    return float4(0, 0, 0, a);
}
