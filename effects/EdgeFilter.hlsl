// エッジ抽出: a 3 x 3 Prewitt gradient of the premultiplied pixels' Y, U and V (colour edges, the three
// magnitudes summed), of Y alone or of alpha, drawn in one colour with the edge strength as opacity inside
// the object's alpha. Neighbours beyond the image repeat its edge.
#include "Common.hlsli"
#include "QuadPartner.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    float4 color;
    float limit;
    float ratio;
};

float4 yuva(int2 p) {
    float4 c = loadTexelClamped(texture0, p);
    return float4(toYCbCr(c.rgb), c.a);
}

// Each pixel loads the 2 × 2 texels on its own side of its quad (its texel, the one away from its
// horizontal partner, the one away from its vertical partner and the one between) and takes the rest of
// its 3 × 3 window from the other three pixels' loads: four loads a pixel instead of nine. The gradients
// of (Y, U, V, alpha): x the right column minus the left, y the bottom row minus the top; alpha, the
// pixel's own.
void gradients(float4 position, out float4 gx, out float4 gy, out float alpha) {
    uint w, h;
    texture0.GetDimensions(w, h);
    const int2 p = int2(position.xy);
    int sx, sy;
    float kx, ky;
    quadPartner(position.x, ddx_fine(position.x), w, sx, kx);
    quadPartner(position.y, ddy_fine(position.y), h, sy, ky);
    // Own loads: the pixel, away from the horizontal partner, away from the vertical one, and between.
    const float4 own = yuva(p), side = yuva(p - int2(sx, 0)), end = yuva(p - int2(0, sy)),
                 corner = yuva(p - int2(sx, sy));
    // The horizontal partner's pixel and its texel away from its vertical partner (the same row as ours).
    const float4 across = own + kx * ddx_fine(own), acrossEnd = end + kx * ddx_fine(end);
    // The vertical partner's pixel and its texel away from its horizontal partner.
    const float4 below = own + ky * ddy_fine(own), belowSide = side + ky * ddy_fine(side);
    // The diagonal partner's pixel.
    const float4 diagonal = across + ky * ddy_fine(across);
    // In image directions: (-sx, -sy) corner, (0, -sy) end, (sx, -sy) acrossEnd; (-sx, 0) side, (sx, 0)
    // across; (-sx, sy) belowSide, (0, sy) below, (sx, sy) diagonal.
    const float4 towards = acrossEnd + across + diagonal, away = corner + side + belowSide;
    const float4 further = belowSide + below + diagonal, nearer = corner + end + acrossEnd;
    gx = sx > 0 ? towards - away : away - towards;
    gy = sy > 0 ? further - nearer : nearer - further;
    alpha = own.a;
}

float4 edgeColour(float alpha, float edge) { return color * alpha * saturate((edge - limit) * ratio); }

float4 colourEdges(float4 position : SV_Position) : SV_Target0 {
    float4 gx, gy;
    float alpha;
    gradients(position, gx, gy, alpha);
    float edge = length(float2(gx.x, gy.x)) + length(float2(gx.y, gy.y)) + length(float2(gx.z, gy.z));
    return edgeColour(alpha, edge);
}

float4 luminanceEdges(float4 position : SV_Position) : SV_Target0 {
    float4 gx, gy;
    float alpha;
    gradients(position, gx, gy, alpha);
    return edgeColour(alpha, length(float2(gx.x, gy.x)));
}

float4 alphaEdges(float4 position : SV_Position) : SV_Target0 {
    float4 gx, gy;
    float alpha;
    gradients(position, gx, gy, alpha);
    return edgeColour(alpha, length(float2(gx.w, gy.w)));
}
