// ディスプレイスメントマップ: four map samples one map texel apart give each pixel's movement (red and green
// about a half, premultiplied, so transparent parts do not move), or its turn (red); the source lies in
// the middle of the moved footprint, which is averaged where it spans more than a pixel. The map (t1)
// is placed like the mask of マスク; both are sampled with s0 (transparent outside).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> texture1 : register(t1);
SamplerState sampler0 : register(s0);
cbuffer Constant : register(b0) {
    float2 offset;
    float2 len;
    float2 inverseMaskSize;
    float angleS;
    float angleC;
    int type;
};

float2 displacement(float2 uv) {
    float4 m = texture1.SampleLevel(sampler0, uv, 0);
    return m.rg - m.a / 2;
}

// The four displacements at the map texel under q and its right, lower and diagonal neighbours.
void mapSamples(float2 q, out float2 d[4]) {
    float2 m = float2((q.x + 0.5) * angleC + (q.y + 0.5) * angleS, -(q.x + 0.5) * angleS + (q.y + 0.5) * angleC) - 0.5;
    float2 uv = m * inverseMaskSize + 0.5;
    d[0] = displacement(uv);
    d[1] = displacement(uv + float2(inverseMaskSize.x, 0));
    d[2] = displacement(uv + float2(0, inverseMaskSize.y));
    d[3] = displacement(uv + inverseMaskSize);
}

float4 footprintSample(float2 source, float2 footprint) {
    uint w, h;
    texture0.GetDimensions(w, h);
    float2 size = float2(w, h);
    float2 f = abs(footprint);
    // The plain sample is taken everywhere and the walk's loops count 0 where the footprint is a pixel:
    // behind an early return a software rasterizer still runs all the walk's steps for the plain pixels,
    // while a loop none of whose pixels has a step left ends after one. The result is chosen at the end.
    float4 one = texture0.SampleLevel(sampler0, source / size, 0);
    bool plain = f.x < 1.05 && f.y < 1.05;
    int nx = plain ? 0 : min((int)(f.x / 2 + 1.5), 16), ny = plain ? 0 : min((int)(f.y / 2 + 1.5), 16);
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int j = 0; j < ny; ++j) {
        [loop] for (int i = 0; i < nx; ++i) {
            float2 at = source + (float2((i + 0.5) / nx, (j + 0.5) / ny) - 0.5) * footprint;
            sum += texture0.SampleLevel(sampler0, at / size, 0);
        }
    }
    return plain ? one : sum / (nx * ny);
}

float4 moveScale(float4 position : SV_Position) : SV_Target0 {
    float2 p = position.xy;
    float2 q = p + offset;
    float2 d[4];
    mapSamples(q, d);
    float2 lo = min(min(d[0], d[1]), min(d[2], d[3])) * len;
    float2 hi = max(max(d[0], d[1]), max(d[2], d[3])) * len;
    if (type == 1) {
        lo *= q;
        hi *= q;
    }
    return footprintSample(p + (lo + hi) / 2, hi - lo);
}

float2 turned(float2 v, float phi) {
    float s = sin(phi), c = cos(phi);
    return float2(v.x * c - v.y * s, v.x * s + v.y * c);
}

float4 rotate(float4 position : SV_Position) : SV_Target0 {
    float2 p = position.xy;
    float2 q = p + offset;
    float2 d[4];
    mapSamples(q, d);
    float2 c0 = turned(q, d[0].x * len.x), c1 = turned(q + float2(1, 0), d[1].x * len.x);
    float2 c2 = turned(q + float2(0, 1), d[2].x * len.x), c3 = turned(q + float2(1, 1), d[3].x * len.x);
    float2 lo = min(min(c0, c1), min(c2, c3)) - q - 0.5;
    float2 hi = max(max(c0, c1), max(c2, c3)) - q - 0.5;
    return footprintSample(p + (lo + hi) / 2, hi - lo);
}
