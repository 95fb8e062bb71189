// ローテーション: the image turned by quarter turns. Output pixel p reads the input at offset + step × p
// (half a turn) or at offset + step × p.yx (a quarter turn either way).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    int2 offset;
    int2 step;
};

float4 straight(float4 position : SV_Position) : SV_Target0 {
    return loadTexel(texture0, offset + step * int2(position.xy));
}

float4 transposed(float4 position : SV_Position) : SV_Target0 {
    return loadTexel(texture0, offset + step * int2(position.yx));
}
