// 境界ぼかし's passes: the edge fade, and the alpha edge blur (an alpha box per axis, then the combine).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> texture1 : register(t1);

cbuffer Constant : register(b0) {
    int2 range;     // the fade width or the box radius, horizontal and vertical
    float2 divive;  // 1 / (2 × range + 1) per axis
};

float ease(float t) { return t * t * (3 - 2 * t); }

// The image fades to transparent over range.x pixels at the left and right and range.y at the top and
// bottom, with rounded corners. An axis of radius 0 does not fade.
float4 edgeFade(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture0.GetDimensions(w, h);
    float2 p = position.xy;
    float2 d = min(p, float2(w, h) - p);
    float2 t = float2(range.x > 0 ? saturate(d.x / range.x) : 1, range.y > 0 ? saturate(d.y / range.y) : 1);
    float2 u = 1 - float2(ease(t.x), ease(t.y));
    float f = max(1 - sqrt(u.x * u.x + u.y * u.y), 0);
    return f * loadTexel(texture0, int2(p));
}

float4 alphaBoxHorizontal(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float sum = 0;
    [loop] for (int k = -range.x; k <= range.x; ++k) sum += loadTexel(texture0, p + int2(k, 0)).a;
    return float4(0, 0, 0, sum * divive.x);
}

float4 alphaBoxVertical(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float sum = 0;
    [loop] for (int k = -range.y; k <= range.y; ++k) sum += loadTexel(texture0, p + int2(0, k)).a;
    return float4(0, 0, 0, sum * divive.y);
}

// t0 the image, t1 its blurred alpha: pixels whose blurred coverage is below one half vanish.
float4 combine(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 c = loadTexel(texture0, p);
    float b = loadTexel(texture1, p).a;
    return c * saturate(2 * b * c.a - 1);
}
