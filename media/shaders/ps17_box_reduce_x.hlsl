// Integer box reduction along x: the mean of `step` texels from column p.x × step + offset, each column
// clamped into the source. The columns before and after the source repeat its edge columns, so they are
// counted rather than loaded: a box far wider than the source costs no more than the source's width.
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
    int first = p.x * step + offset;
    int last = first + step - 1;
    int lo = max(first, 0), hi = min(last, (int)w - 1);
    int before = max(min(last, -1) - first + 1, 0);
    int after = max(last - max(first, (int)w) + 1, 0);
    float4 sum = before * loadTexel(texture0, int2(0, p.y)) + after * loadTexel(texture0, int2((int)w - 1, p.y));
    for (int x = lo; x <= hi; ++x) sum += loadTexel(texture0, int2(x, p.y));
    return sum / step;
}
