// Colour-matrix conversion of a YUV source into the working format: (c.rgb, 1) + offset, then one dot
// product with each row of transform.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    row_major float4x4 transform;
    float4 offset;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    return mul(transform, float4(c.rgb, 1) + offset);
}
