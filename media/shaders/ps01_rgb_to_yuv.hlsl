// Colour-matrix conversion of a frame into YUV: c clamped to 0..1, one dot product with each row of
// transform, then + offset.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    row_major float4x4 transform;
    float4 offset;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = saturate(loadTexel(texture0, int2(position.xy)));
    return mul(transform, c) + offset;
}
