// 単色化: moves the luminance and colour differences of each premultiplied pixel towards those of one
// colour at the pixel's alpha; the alpha stays.
#include "Common.hlsli"

// The largest half float: a strength far past full takes no channel beyond what the image holds.
static const float kLargest = 65504;

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    float4 level;  // x luminance, y and z chroma weights
    float3 yuv;    // the colour as Y, U, V
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    float3 p = toYCbCr(c.rgb);
    p += level.xyz * (yuv * c.a - p);
    return float4(clamp(fromYCbCr(p), -kLargest, kLargest), c.a);
}
