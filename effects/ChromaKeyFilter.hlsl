// クロマキー: the key map (how far each pixel's hue and saturation lie from the key's), then the image keyed
// by it, optionally with the key's opacity averaged over a box (境界補正) and the spill of the key colour
// corrected (色彩補正). Colours are premultiplied.
#include "ChromaKeyMap.hlsli"
#include "QuadPartner.hlsli"
#include "RunningSums.hlsli"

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

float4 keyMap(float4 position : SV_Position) : SV_Target0 {
    return keyMapOf(loadTexel(texture0, int2(position.xy)), keyH, keyS, lenH, lenS);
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

// Without 境界補正 the key map is made from the pixel itself, so it is made where it is used: one load a
// pixel and no map image.
float4 apply(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    float4 m = keyMapOf(c, keyH, keyS, lenH, lenS);
    if (m.w < 0.001) return float4(0, 0, 0, 0);
    return keyed(c, m, m.w);
}

// 境界補正: the key's opacity summed over the box of side 2 range + 1 around each pixel. The box is
// separable, so it is summed in two passes of one line each instead of (2 range + 1)² loads a pixel.
// Along a line the windows of a quad's two pixels share all but one texel at each end: each pixel loads
// the range + 1 texels from itself away from its partner and takes the partner's sum of the rest through
// the quad's fine derivative, so a line costs range + 1 loads instead of 2 range + 1. Outside the image
// the key counts as transparent.
// This pixel's half of the window along axis (1, 0) or (0, 1): the sum of t's opacity from p away from
// the partner (partner from quadPartner), and in overlap the part of it that the partner's window takes
// too. The partner's value of an expression v is v + k × (fine derivative of v along the axis).
float halfWindow(Texture2D<float4> t, int2 p, int2 axis, int partner, out float overlap) {
    float sum = 0, far = 0;
    for (int i = 0; i <= range; ++i) {
        far = loadTexel(t, p - i * partner * axis).w;
        sum += far;
    }
    // The texels of this half that the partner's window takes too: all but the farthest.
    overlap = sum - far;
    return sum;
}

// First the mean of each row's stretch (kept as a mean, within 0..1, where the working format's half
// floats are finest) ...
float4 boundaryRows(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture0.GetDimensions(w, h);
    int partner;
    float k, overlap;
    quadPartner(position.x, ddx_fine(position.x), w, partner, k);
    const float sum = halfWindow(texture0, int2(position.xy), int2(1, 0), partner, overlap);
    return float4(0, 0, 0, (sum + overlap + k * ddx_fine(overlap)) / (2 * range + 1));
}

// ... then those means down the box's column, giving the key map with its opacity replaced by the
// corrected weight max(0, (box sum x opacity x divie - 1) x range + 1). t0: the row means, t1: the key
// map.
float4 boundaryColumns(float4 position : SV_Position) : SV_Target0 {
    uint w, h;
    texture0.GetDimensions(w, h);
    int partner;
    float k, overlap;
    quadPartner(position.y, ddy_fine(position.y), h, partner, k);
    const int2 p = int2(position.xy);
    const float sum = halfWindow(texture0, p, int2(0, 1), partner, overlap);
    const float rows = sum + overlap + k * ddy_fine(overlap);
    float4 m = loadTexel(keyTexture, p);
    return float4(m.xyz, max(0, (rows * (2 * range + 1) * m.w * divie - 1) * range + 1));
}

// A wide box, from running sums: texture0 holds the running sums down the columns of the rows' box sums
// (one texel taller than the image), so a column's window is the difference of two of them; t1 the key
// map. The same corrected weight as boundaryColumns.
float4 boundaryFromSums(float4 position : SV_Position) : SV_Target0 {
    const int2 p = int2(position.xy);
    float4 m = loadTexel(keyTexture, p);
    uint width, height;
    texture0.GetDimensions(width, height);
    const int length = int(height) - 1;
    const int a = clamp(p.y - range, 0, length), b = clamp(p.y + range + 1, 0, length);
    const float sum = sumBetween(texture0, int2(0, 1), p.x, a, b);
    return float4(m.xyz, max(0, (sum * m.w * divie - 1) * range + 1));
}

// The image keyed by a key map whose opacity the two passes above corrected. (A pixel whose own opacity
// was below kMinAlpha has a weight of at most that too, so it stays within 0.001 of transparent.)
float4 applyBoundary(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 m = loadTexel(keyTexture, p);
    if (m.w <= 0) return float4(0, 0, 0, 0);
    return keyed(loadTexel(texture0, p), m, m.w);
}
