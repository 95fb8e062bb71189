// Integer box reduction along y: the mean of `step` texels from row p.y × step + offset, each row clamped
// into the source. The rows above and below the source repeat its edge rows, so they are counted rather
// than loaded: a box far taller than the source costs no more than the source's height.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    int step;
    int offset;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    if (step <= 0) return float4(0, 0, 0, 0);
    uint w, h;
    texture0.GetDimensions(w, h);
    int2 p = int2(position.xy);
    int first = p.y * step + offset;
    int last = first + step - 1;
    int lo = max(first, 0), hi = min(last, (int)h - 1);
    int before = max(min(last, -1) - first + 1, 0);
    int after = max(last - max(first, (int)h) + 1, 0);
    float4 sum = before * loadTexel(texture0, int2(p.x, 0)) + after * loadTexel(texture0, int2(p.x, (int)h - 1));
    for (int y = lo; y <= hi; ++y) sum += loadTexel(texture0, int2(p.x, y));
    return sum / step;
}
