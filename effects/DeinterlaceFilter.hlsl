// インターレース解除: the rows of one field rebuilt as the mean of their neighbours (奇数 keeps the rows
// 0, 2, 4 ..., 偶数 the rows 1, 3, 5 ...), or every row blended with both neighbours (二重化). Rows
// beyond the image repeat its edge.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) { int type; };

float4 main(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 c = loadTexelClamped(texture0, p);
    float4 above = loadTexelClamped(texture0, p - int2(0, 1));
    float4 below = loadTexelClamped(texture0, p + int2(0, 1));
    if (type == 2) return (2 * c + above + below) / 4;
    if ((p.y & 1) != type) return (above + below) / 2;
    return c;
}
