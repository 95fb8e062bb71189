// 色調補正: brightness, contrast, hue, luminance and saturation of each pixel of the object's image.
// Colours are premultiplied; a pixel too transparent to carry a colour is copied as it is.
#include "Common.hlsli"

// The largest half float: without 飽和する no channel goes beyond what the image holds as a number.
static const float kLargest = 65504;

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    float brightness;     // added after the contrast: (明るさ - 1.5) x contrast + 0.5
    float contrast;       // コントラスト x 0.01
    float hue;            // 色相 in radians
    float luminance;      // 輝度 x 0.01
    float chroma;         // 彩度 x 0.01
    int processSaturate;  // 飽和する: clamp the result to 0..1
    int processYUV;       // hue, luminance or chroma differ from their neutral values
};

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    if (c.a < 0.001) return c;
    float3 rgb = c.rgb / c.a;
    if (processYUV) {
        float y = dot(rgb, float3(0.299, 0.587, 0.114));
        float u = dot(rgb, float3(-0.169, -0.331, 0.5));
        float v = dot(rgb, float3(0.5, -0.419, -0.081));
        float s = sin(hue), k = cos(hue);
        float u2 = (u * k - v * s) * chroma;
        float v2 = (u * s + v * k) * chroma;
        y *= luminance;
        rgb = float3(y + 1.402 * v2, y - 0.344 * u2 - 0.714 * v2, y + 1.772 * u2);
    }
    rgb = rgb * contrast + brightness;
    float a = c.a;
    if (processSaturate) {
        rgb = saturate(rgb);
        a = saturate(a);
    }
    return float4(clamp(rgb * a, -kLargest, kLargest), a);
}
