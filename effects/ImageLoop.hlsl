// 画像ループ: the image repeated across the target, shifted by the offset, through a wrapping sampler.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

// A target pixel p reads the source at p / source size + offset (texture units); past the source's edge
// the wrapping sampler starts it again.
cbuffer TileConstant : register(b0) {
    float2 inverseSourceSize;
    float2 offset;
};

float4 tile(float4 position : SV_Position) : SV_Target0 {
    return texture0.Sample(sampler0, position.xy * inverseSourceSize + offset);
}
