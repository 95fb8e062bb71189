// カラーキー: a mask that is 0 for the pixels inside a box around the key colour in Y, U and V and 1
// elsewhere, and the mask with its opacity averaged over a box (境界補正), which the filter multiplies into
// the image. The mask lives in the alpha channel.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    float3 key;  // Y, U, V of the key colour
    int range;   // box radius
    float3 len;  // half-widths in Y, U, V
    float divie; // 1 / (2 range + 1)^2
};

float4 mask(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    if (c.a < kMinAlpha) return float4(0, 0, 0, 0);
    float3 d = abs(toYCbCr(c.rgb / c.a) - key);
    float outside = (d.x >= len.x ? 1 : 0) + (d.y >= len.y ? 1 : 0) + (d.z >= len.z ? 1 : 0);
    return float4(0, 0, 0, min(1, outside));
}

float4 boundaryMask(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float centre = loadTexel(texture0, p).a;
    if (centre < 0.001) return float4(0, 0, 0, 0);
    float sum = 0;
    for (int dy = -range; dy <= range; ++dy)
        for (int dx = -range; dx <= range; ++dx) sum += loadTexel(texture0, p + int2(dx, dy)).a;
    return float4(0, 0, 0, max(0, (sum * centre * divie - 1) * range + 1));
}
