// 特定色域変換: the pixels that the key map places inside the range around the "before" colour take the
// "after" colour's chroma and a luminance scaled by the two colours' ratio; outside it they keep theirs.
// Colours are premultiplied.
#include "ChromaKeyMap.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> keyTexture : register(t1);

cbuffer Constant : register(b0) {
    float afterY;
    float afterU;
    float afterV;
    float beforeY;
    float beforeU;
    float beforeV;
    int range;
    float divie;
    float correct;
    // The key range of the before colour, for the pass that makes each pixel's key map itself.
    float keyH;
    float keyS;
    float lenH;
    float lenS;
};

float4 converted(float4 p, float4 m, float k) {
    if (p.a < kMinAlpha) return float4(0, 0, 0, 0);
    float y = luminance(p.rgb / p.a);
    float f = m.x * correct;
    float2 uv = m.yz;
    float2 beforeUV = float2(beforeU, beforeV);
    if (f > 0 && f < 1) uv = clamp((m.yz - beforeUV) / f + beforeUV, -0.5, 0.5);
    float target = y * afterY / max(y, beforeY);
    float2 afterUV = float2(afterU, afterV);
    float3 ycc = float3(target + k * (y - target), afterUV + k * (uv - afterUV));
    return float4(fromYCbCr(ycc) * p.a, p.a);
}

// The key map's w is the weight: its opacity, or with 境界補正 the box-corrected weight the key map's
// passes made.
float4 convert(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 m = loadTexel(keyTexture, p);
    return converted(loadTexel(texture0, p), m, m.w);
}

// Without 境界補正 the key map is the pixel's own: made here, one load a pixel and no map image.
float4 convertDirect(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    float4 m = keyMapOf(c, keyH, keyS, lenH, lenS);
    return converted(c, m, m.w);
}
