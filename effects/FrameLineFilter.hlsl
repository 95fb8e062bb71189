// 枠線: the distance to the edge of the (rounded) outer rectangle decides: outside transparent, within the
// line width the line's colour (or the pattern tiled from the corner, t1), inside it the image (t0),
// each edge anti-aliased over one pixel.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
Texture2D<float4> texture1 : register(t1);
cbuffer Constant : register(b0) {
    float4 color;
    float2 center;
    float2 offset;
    float2 dist;
    float radius;
    float len;
};

float4 frameWith(float2 position, float4 ink) {
    float2 e = dist - abs(position - center);
    float m = min(e.x, e.y);
    float2 c = e - radius;
    float edge = (c.x < 0 && c.y < 0) ? min(radius - length(c), m) : m;
    if (edge < 0) return float4(0, 0, 0, 0);
    float t = edge - len;
    if (t < 0) return min(edge, 1) * ink;
    float a = min(t, 1);
    return loadTexel(texture0, int2(position) + int2(offset)) * a + ink * min(len, 1) * (1 - a);
}

float4 frame(float4 position : SV_Position) : SV_Target0 { return frameWith(position.xy, color); }

float4 patternFrame(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture1.GetDimensions(w, h);
    return frameWith(position.xy, texture1.Load(int3(wrapIndex(int2(position.xy), int2((int)w, (int)h)), 0)));
}
