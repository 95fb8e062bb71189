// ラスター: rows (horizontal) or columns (vertical) shifted along a moving wave. Each output texel is the
// mean of the source texels between the shifts of its two neighbouring rows, which smooths steep
// slopes; texels outside the source are transparent. The random wave sums three layers moving at
// different speeds in three octaves, their amplitudes read from the shared random texture (t1).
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

// One texel of the random texture; a negative index reads 0, as an out-of-range load does.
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
            int i = n % 256;
            float amplitude = j == 0 ? randomAt(i, 1 + o) : (j == 1 ? randomAt(7 + o, i) : randomAt(i, i));
            sum += kWeight[o * 3 + j] * amplitude * sin(m * qj * PI2divideRange);
        }
    }
    return sum / 49;
}

// The mean along the shifted line from base + lo to base + hi; `along` is the unit step of the line.
float4 lineMean(int2 origin, int2 along, float a, float b) {
    int lo = (int)(min(a, b) * length + 0.5);
    int hi = (int)(max(a, b) * length + 0.5);
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = lo; k <= hi; ++k) sum += loadTexel(texture0, origin + along * k);
    return sum / (hi - lo + 1);
}

float4 horizontalSine(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float a = sin((p.y - 1 + cycle) * PI2divideRange), b = sin((p.y + 1 + cycle) * PI2divideRange);
    return lineMean(int2(p.x + offset - (int)length, p.y), int2(1, 0), a, b);
}

float4 verticalSine(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float a = sin((p.x - 1 + cycle) * PI2divideRange), b = sin((p.x + 1 + cycle) * PI2divideRange);
    return lineMean(int2(p.x, p.y + offset - (int)length), int2(0, 1), a, b);
}

float4 horizontalRandom(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    return lineMean(int2(p.x + offset - (int)length, p.y), int2(1, 0), randomWave(p.y - 1), randomWave(p.y + 1));
}

float4 verticalRandom(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    return lineMean(int2(p.x, p.y + offset - (int)length), int2(0, 1), randomWave(p.x - 1), randomWave(p.x + 1));
}
