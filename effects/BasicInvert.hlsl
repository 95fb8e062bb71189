// 反転: three passes over the object's image, each run only when one of its checks is on. Colours are
// premultiplied; the colour passes work on the straight colour of pixels that carry one.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

// The flip pass reads the input at offset + step × p.
cbuffer FlipConstant : register(b0) {
    int2 flipOffset;
    int2 flipStep;
};

float4 flip(float4 position : SV_Position) : SV_Target0 {
    return loadTexel(texture0, flipOffset + flipStep * int2(position.xy));
}

// The colour pass: Y' = offset + step × Y, Cb and Cr multiplied by invert.
cbuffer ColourConstant : register(b0) {
    float lumaOffset;
    float lumaStep;
    float chromaInvert;
};

float4 colour(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    if (c.a < kMinAlpha) return c;
    float3 ycc = toYCbCr(c.rgb / c.a);
    ycc = float3(lumaOffset + lumaStep * ycc.x, ycc.yz * chromaInvert);
    return float4(fromYCbCr(ycc) * c.a, c.a);
}

// The transparency pass: what was empty becomes opaque white, the rest keeps its straight colour under
// the inverted alpha.
float4 alpha(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    if (c.a < kMinAlpha) return float4(1, 1, 1, 1);
    float a = 1 - c.a;
    return float4(c.rgb / c.a * a, a);
}
