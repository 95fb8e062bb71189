// Colour-matrix conversion of a frame into YUV: one dot product with each row of transform, then + offset.
// The frame's values go in as they are: levels above white or below black stay in a 16-bit target, which
// holds them, and an 8-bit target cuts its own channels to 0..1.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    row_major float4x4 transform;
    float4 offset;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    return mul(transform, c) + offset;
}
