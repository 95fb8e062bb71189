// ノイズ: six octaves of value noise over the 256 x 256 noise texture (Type4: the texture of shuffled
// values, sampled), thresholded and scaled by the strength into an alpha that the blend state multiplies
// into the image.
#include "Common.hlsli"

Texture2D<float> noiseTexture : register(t0);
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

// The lattice value at an integer point: texel ((x + 79 z) mod 256, (y + 79 z) mod 256), the remainder
// taken positive so that negative positions tile.
float lattice(int3 q) {
    int z = 79 * q.z;
    return noiseTexture.Load(int3((q.x + z) & 255, (q.y + z) & 255, 0));
}

float valueNoise(float3 p) {
    float3 i = floor(p);
    float3 f = p - i;
    float3 w = (1 - cos(kPi * f)) / 2;
    int3 q = int3(i);
    float x00 = lerp(lattice(q), lattice(q + int3(1, 0, 0)), w.x);
    float x10 = lerp(lattice(q + int3(0, 1, 0)), lattice(q + int3(1, 1, 0)), w.x);
    float x01 = lerp(lattice(q + int3(0, 0, 1)), lattice(q + int3(1, 0, 1)), w.x);
    float x11 = lerp(lattice(q + int3(0, 1, 1)), lattice(q + int3(1, 1, 1)), w.x);
    return lerp(lerp(x00, x10, w.y), lerp(x01, x11, w.y), w.z);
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
        case 0: return saturate((octaves(p, false) + 0.5 - limit) * limitRatio);
        case 1: return saturate((1 - 2 * octaves(p, true) - limit) * limitRatio);
        case 2: return saturate((2 * octaves(p, true) - limit) * limitRatio);
        case 3: {
            float k = floor(10 * accelerate);
            float t = frac(10 * accelerate);
            float a = noiseTexture.SampleLevel(loopSampler, (p + 79 * k + 0.5) / 256, 0);
            float b = noiseTexture.SampleLevel(loopSampler, (p + 79 * (k + 1) + 0.5) / 256, 0);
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
        default: return 0;
    }
}

float4 main(float4 position : SV_Position) : SV_Target0 {
    float2 p = floor(position.xy) * cycle + offset;
    float n = noiseAt(p);
    float a = level > 1 ? (2 - level) * n : 1 - level * (1 - n);
    return float4(0, 0, 0, a);
}
