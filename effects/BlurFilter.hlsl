// 放射ブラー: each output pixel is the mean of N texels on the path from its place in the input towards
// the centre; texels outside the input are transparent.
//
// The mean is not walked sample by sample. Samples outside the input add nothing, so the walk covers only
// the stretch of the path that crosses the input (found as the path's entry and exit through the image's
// edges, one sample wider on each side against rounding). Inside, consecutive samples often land on the
// same texel (the path's samples are closer than a pixel wherever range × distance < N): each run of
// samples on one texel is one load, weighted by the run's length. The result is the same sum of the same
// loads; only a sample within rounding of a texel edge may be counted on the other side of it.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    int sampleNum;
    float sampleStep;
    float2 center;
    float2 offset;
};

// The samples i of p + i × step whose coordinate lies in [0, size): into first and last (first > last
// when none does).
void clipAxis(float p, float step, float size, inout int first, inout int last) {
    if (step == 0) {
        if (p < 0 || p >= size) last = first - 1;
        return;
    }
    // A path that hardly moves puts its entry and exit far outside any int: clamp them as floats first.
    const float a = (0 - p) / step, b = (size - p) / step;
    const float bound = (float)last + 1;
    first = max(first, (int)clamp(floor(min(a, b)) - 1, -1.0, bound));
    last = min(last, (int)clamp(ceil(max(a, b)) + 1, -1.0, bound));
}

// The last sample from i on whose coordinates stay in the texel cell t: per axis, the samples before the
// path reaches the cell's far edge, found with the step's reciprocal (inv, infinite for a zero step); the
// product may land a sample too far, which the caller checks.
int cellEnd(float2 p, float2 step, float2 inv, int2 t, int i, int last) {
    float2 e = (float2(t) + (step > 0 ? 1 : 0) - p) * inv;
    float2 j = step > 0 ? ceil(e) - 1 : (step < 0 ? floor(e) : (float)last);
    return (int)clamp(min(j.x, j.y), (float)i, (float)last);
}

float4 radial(float4 position : SV_Position) : SV_Target0 {
    float2 p = position.xy + offset;
    float2 step = (center - p) * sampleStep;
    uint w, h;
    texture0.GetDimensions(w, h);
    int first = 0, last = sampleNum - 1;
    clipAxis(p.x, step.x, (float)w, first, last);
    clipAxis(p.y, step.y, (float)h, first, last);
    float4 sum = float4(0, 0, 0, 0);
    int i = first;
    const float2 inv = 1 / step;
    [loop] while (i <= last) {
        const int2 t = int2(floor(p + i * step));
        int j = cellEnd(p, step, inv, t, i, last);
        if (j > i && any(int2(floor(p + j * step)) != t)) --j;
        sum += loadTexel(texture0, t) * (float)(j - i + 1);
        i = j + 1;
    }
    return sampleNum > 0 ? sum / sampleNum : sum;
}
