// クロマキー: the key map (how far each pixel's hue and saturation lie from the key's), then the image keyed
// by it, optionally with the key's opacity averaged over a box (境界補正) and the spill of the key colour
// corrected (色彩補正). Colours are premultiplied.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> keyTexture : register(t1);

cbuffer Constant : register(b0) {
    float keyH;  // the key's hue / pi
    float keyS;  // its saturation, at least 0.001
    float lenH;
    float lenS;
    float keyU;
    float keyV;
    int range;    // box radius
    float divie;  // 1 / (2 range + 1)^2
    float correct;
    float transparent;
};

static const float kPi = 3.1415927;

// The hue of (u, v) / pi; 0 for a colour without chroma, where the angle is undefined.
float hueOf(float u, float v) { return (u == 0 && v == 0) ? 0 : atan2(v, u) / kPi; }

float4 keyMap(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    if (c.a < kMinAlpha) return float4(0, 0, 0, 0);
    float3 ycc = toYCbCr(c.rgb / c.a);
    float h = hueOf(ycc.y, ycc.z);
    float s = sqrt(ycc.y * ycc.y + ycc.z * ycc.z);
    float d = abs(h - keyH);
    if (d >= 1) d = 2 - d;
    float dh = max(0, d - lenH);
    float ds = max(0, abs(s - keyS) - lenS);
    return float4(max(abs(keyS - s) / keyS, 8 * dh), ycc.y, ycc.z, min(1, 8 * (dh + ds)));
}

float4 keyed(float4 p, float4 m, float k) {
    k *= min(1, max(m.x, transparent));
    float c = m.x * correct;
    if (c < 0.001 || c >= 1) return p * k;
    float y = luminance(p.rgb / p.a);
    float2 key = float2(keyU, keyV);
    float2 uv = clamp(key + (m.yz - key) / c, -0.5, 0.5);
    return float4(fromYCbCr(float3(y, uv)) * p.a, p.a) * k;
}

float4 apply(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 m = loadTexel(keyTexture, p);
    if (m.w < 0.001) return float4(0, 0, 0, 0);
    return keyed(loadTexel(texture0, p), m, m.w);
}

float4 applyBoundary(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 m = loadTexel(keyTexture, p);
    if (m.w < 0.001) return float4(0, 0, 0, 0);
    float sum = 0;
    for (int dy = -range; dy <= range; ++dy)
        for (int dx = -range; dx <= range; ++dx) sum += loadTexel(keyTexture, p + int2(dx, dy)).w;
    float k = max(0, (sum * m.w * divie - 1) * range + 1);
    return keyed(loadTexel(texture0, p), m, k);
}
