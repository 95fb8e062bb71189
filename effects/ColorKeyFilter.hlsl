// カラーキー: a mask that is 0 for the pixels inside a box around the key colour in Y, U and V and 1
// elsewhere, and the mask with its opacity averaged over a box (境界補正), which the filter multiplies into
// the image. The mask lives in the alpha channel.
#include "Common.hlsli"
#include "RunningSums.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> maskTexture : register(t1);

cbuffer Constant : register(b0) {
    float3 key;   // Y, U, V of the key colour
    int range;    // box radius
    float3 len;   // half-widths in Y, U, V
    float divie;  // 1 / (2 range + 1)^2
};

float4 mask(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    if (c.a < kMinAlpha) return float4(0, 0, 0, 0);
    float3 d = abs(toYCbCr(c.rgb / c.a) - key);
    float outside = (d.x >= len.x ? 1 : 0) + (d.y >= len.y ? 1 : 0) + (d.z >= len.z ? 1 : 0);
    return float4(0, 0, 0, min(1, outside));
}

// The box of 境界補正, separated: the mask summed over a row of the box (mask outside the image 0), ...
float4 boundaryRows(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float sum = 0;
    for (int dx = -range; dx <= range; ++dx) sum += loadTexel(texture0, p + int2(dx, 0)).a;
    return float4(0, 0, 0, sum);
}

// ... then those sums over the box's column: max(0, (box sum x centre x divie - 1) x range + 1), 0 where
// the centre's mask is 0.
float4 boundaryColumns(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float centre = loadTexel(maskTexture, p).a;
    if (centre < 0.001) return float4(0, 0, 0, 0);
    float sum = 0;
    for (int dy = -range; dy <= range; ++dy) sum += loadTexel(texture0, p + int2(0, dy)).a;
    return float4(0, 0, 0, max(0, (sum * centre * divie - 1) * range + 1));
}

// The wide box's second half: texture0 holds the running sums down the columns of the row sums (one
// texel taller than the image), so a column's window is the difference of two of them.
float4 boundaryFromSums(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float centre = loadTexel(maskTexture, p).a;
    if (centre < 0.001) return float4(0, 0, 0, 0);
    uint width, height;
    texture0.GetDimensions(width, height);
    int length = int(height) - 1;
    int a = clamp(p.y - range, 0, length), b = clamp(p.y + range + 1, 0, length);
    float sum = sumBetween(texture0, int2(0, 1), p.x, a, b);
    return float4(0, 0, 0, max(0, (sum * centre * divie - 1) * range + 1));
}
