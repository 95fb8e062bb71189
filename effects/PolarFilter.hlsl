// 極座標変換: the output pixel's angle round the centre picks the source column, its radius the row; the
// top row lies on the inner radius, the bottom row on the outer one. Sampled with s0 (mirrored across,
// transparent above and below); where a ring of output pixels spans more than one source texel the
// footprint is averaged over two rows of up to 16 samples.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer Constant : register(b0) {
    float rsize;
    float offset;
    float pix;
    float pia;
    float pio;
    float kx;
    float ky;
    float center;  // the ring's centre in the output: rsize unless the square was cut
};

float4 polar(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture0.GetDimensions(w, h);
    float2 d = position.xy - float2(center, center);
    float r = length(d);
    // atan2(0, 0) is left to the backend; the centre takes angle 0.
    float theta = (d.x == 0 && d.y == 0) ? 0 : atan2(d.y, d.x);
    float u = (pix + pia * (rsize - r) - theta) * kx;
    // Wrapped into [0, W) with floor: % and fmod keep the sign of negative values.
    u -= float(w) * floor(u / float(w));
    float v = r * ky - offset;
    float2 size = float2(w, h);
    float f = abs(kx * 1.41421356 / max(r, 1) + pio);
    // The plain sample is taken everywhere and the footprint walk is a loop whose count is 0 outside
    // the ring: behind an early return the software rasterizer still ran the walk for the plain pixels
    // (the frame cost six times its plain sampling), while a loop with no step left ends at once.
    float4 one = texture0.SampleLevel(sampler0, float2(u, v) / size, 0);
    int n = f < 1.05 ? 0 : min((int)(f / 2 + 1.5), 16);
    float4 sum = float4(0, 0, 0, 0);
    float dv = 1 / (4 * float(h));
    [loop] for (int i = 0; i < n; ++i) {
        float at = (u + ((i + 0.5) / n - 0.5) * f) / float(w);
        sum += texture0.SampleLevel(sampler0, float2(at, v / float(h) - dv), 0);
        sum += texture0.SampleLevel(sampler0, float2(at, v / float(h) + dv), 0);
    }
    return n == 0 ? one : sum / (2 * n);
}
