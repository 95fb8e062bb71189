// ライトブルーム(カメラ制御)'s box sums: each output pixel is the mean of the 2 × range + 1 input pixels
// centred on it along one axis; pixels outside the image read as transparent black.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    int range;
    float divive;  // 1 / (2 × range + 1)
};

float4 boxHorizontal(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 sum = 0;
    [loop] for (int k = -range; k <= range; ++k) sum += loadTexel(texture0, p + int2(k, 0));
    return sum * divive;
}

float4 boxVertical(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 sum = 0;
    [loop] for (int k = -range; k <= range; ++k) sum += loadTexel(texture0, p + int2(0, k));
    return sum * divive;
}
