// ラスター: rows (horizontal) or columns (vertical) shifted along a moving wave. Each output texel is the
// mean of the source texels between the shifts of its two neighbouring rows, which smooths steep
// slopes; texels outside the source are transparent. The random wave sums three layers moving at
// different speeds in three octaves, their amplitudes read from the shared noise texture (t1).
// The wave is the same along a line, so a first pass over one column (or row) gives each line its
// window and the second pass only sums it.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> texture1 : register(t1);
cbuffer Constant : register(b0) {
    int type;
    int offset;
    float length;
    float cycle;
    float PI2divideRange;
    float divideRange;
};

// One texel of the noise texture; a negative index reads 0, as an out-of-range load does.
float randomAt(int x, int y) { return loadTexel(texture1, int2(x, y)).r; }

static const int kOctave[3] = {1, 2, 4};
// Per octave, the weights of the three layers (forty-ninths).
static const float kWeight[9] = {16, 8, 4, 8, 4, 2, 4, 2, 1};

float randomWave(float q) {
    float sum = 0;
    [unroll] for (int o = 0; o < 3; ++o) {
        int m = kOctave[o];
        [unroll] for (int j = 0; j < 3; ++j) {
            float qj = q + cycle / float(1 << j);  // the layers move at 1, 1/2 and 1/4 of the speed
            int n = (int)(m * qj * divideRange) + 1 + 6 * j + o;
            int i = remainderKeepingSign(n, 256);
            float amplitude = j == 0 ? randomAt(i, 1 + o) : (j == 1 ? randomAt(7 + o, i) : randomAt(i, i));
            sum += kWeight[o * 3 + j] * amplitude * sin(m * qj * PI2divideRange);
        }
    }
    return sum / 49;
}

// The shifted window [lo, hi] of a line whose neighbours' waves are a and b (one pass over a single
// column or row of lines, as whole numbers in a two-channel float target).
float4 span(float a, float b) {
    return float4((int)(min(a, b) * length + 0.5), (int)(max(a, b) * length + 0.5), 0, 0);
}

float4 horizontalSine(float4 position : SV_Position) : SV_Target0 {
    int y = int(position.y);
    return span(sin((y - 1 + cycle) * PI2divideRange), sin((y + 1 + cycle) * PI2divideRange));
}

float4 verticalSine(float4 position : SV_Position) : SV_Target0 {
    int x = int(position.x);
    return span(sin((x - 1 + cycle) * PI2divideRange), sin((x + 1 + cycle) * PI2divideRange));
}

float4 horizontalRandom(float4 position : SV_Position) : SV_Target0 {
    int y = int(position.y);
    return span(randomWave(y - 1), randomWave(y + 1));
}

float4 verticalRandom(float4 position : SV_Position) : SV_Target0 {
    int x = int(position.x);
    return span(randomWave(x - 1), randomWave(x + 1));
}

// The mean of the texels origin + along × k, k = lo … hi, of the line's window (t1); texels outside the
// source count 0, so only those inside are loaded. `at` is the origin's place along the line and `size`
// the source's length along it.
float4 lineMean(int2 origin, int2 along, int at, int size, float2 window) {
    int lo = (int)window.x, hi = (int)window.y;
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = max(lo, -at); k <= min(hi, size - 1 - at); ++k) sum += texture0.Load(int3(origin + along * k, 0));
    return sum / (hi - lo + 1);
}

// t0 the source, t1 the windows of the rows (one column).
float4 horizontalMean(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    uint w, h;
    texture0.GetDimensions(w, h);
    int x = p.x + offset - (int)length;
    return lineMean(int2(x, p.y), int2(1, 0), x, (int)w, texture1.Load(int3(0, p.y, 0)).xy);
}

// t0 the source, t1 the windows of the columns (one row).
float4 verticalMean(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    uint w, h;
    texture0.GetDimensions(w, h);
    int y = p.y + offset - (int)length;
    return lineMean(int2(p.x, y), int2(0, 1), y, (int)h, texture1.Load(int3(p.x, 0, 0)).xy);
}
