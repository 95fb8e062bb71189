// 画像合成: the image sampled at each object pixel, centred at X, Y and scaled by 拡大率; a shrunk image is
// averaged over each pixel's footprint. The luminance modes give the sample's Y in every channel.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState imageSampler : register(s0);

cbuffer Constant : register(b0) {
    float2 scale;
    float2 offset;
    int type;
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    float w, h;
    texture0.GetDimensions(w, h);
    float2 size = float2(w, h);
    float2 uv = (position.xy * scale + offset) / size;
    float4 c = sampleFootprint(texture0, imageSampler, uv, float2(scale.x / w, 0), float2(0, scale.y / h), abs(scale));
    if (type < 3) return c;
    float y = luminance(c.rgb);
    return float4(y, y, y, y);
}
