// The key map of クロマキー for one premultiplied pixel, shared with 特定色域変換, which selects its range
// with it: x the distance of the pixel's colour from the key (in saturation, or 8 × the hue distance
// past the range), y and z its U and V, w its opacity from the key range (0 inside, 1 far outside).
// keyH is the key's hue / pi, keyS its saturation (at least 0.001), lenH and lenS the ranges around them.

#ifndef MOBRIX_CHROMA_KEY_MAP_HLSLI
#define MOBRIX_CHROMA_KEY_MAP_HLSLI

#include "Common.hlsli"

static const float kKeyPi = 3.1415927;

// A grey's colour differences are rounding noise, whose angle is any hue at all; a chroma below this
// counts as none (the same bound as the key colour's on the CPU).
static const float kNoChroma = 1.0e-5;

// The hue of (u, v) / pi; 0 for a colour without chroma, where the angle is undefined.
float hueOf(float u, float v) { return (u * u + v * v < kNoChroma * kNoChroma) ? 0 : atan2(v, u) / kKeyPi; }

float4 keyMapOf(float4 c, float keyH, float keyS, float lenH, float lenS) {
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

#endif
