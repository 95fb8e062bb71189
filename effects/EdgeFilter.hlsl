// エッジ抽出: a 3 x 3 Prewitt gradient of the premultiplied pixels' Y, U and V (colour edges, the three
// magnitudes summed), of Y alone or of alpha, drawn in one colour with the edge strength as opacity inside
// the object's alpha. Neighbours beyond the image repeat its edge.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    float4 color;
    float limit;
    float ratio;
};

// The gradients of (Y, U, V, alpha): x the right column minus the left, y the bottom row minus the top.
void gradients(int2 p, out float4 gx, out float4 gy) {
    gx = float4(0, 0, 0, 0);
    gy = float4(0, 0, 0, 0);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            float4 c = loadTexelClamped(texture0, p + int2(dx, dy));
            float4 v = float4(toYCbCr(c.rgb), c.a);
            gx += dx * v;
            gy += dy * v;
        }
    }
}

float4 edgeColour(int2 p, float edge) {
    float a = loadTexelClamped(texture0, p).a;
    return color * a * saturate((edge - limit) * ratio);
}

float4 colourEdges(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 gx, gy;
    gradients(p, gx, gy);
    float edge = length(float2(gx.x, gy.x)) + length(float2(gx.y, gy.y)) + length(float2(gx.z, gy.z));
    return edgeColour(p, edge);
}

float4 luminanceEdges(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 gx, gy;
    gradients(p, gx, gy);
    return edgeColour(p, length(float2(gx.x, gy.x)));
}

float4 alphaEdges(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 gx, gy;
    gradients(p, gx, gy);
    return edgeColour(p, length(float2(gx.w, gy.w)));
}
