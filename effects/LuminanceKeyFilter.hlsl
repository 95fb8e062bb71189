// ルミナンスキー: each pixel's opacity from its luminance against 基準輝度 and 輝度範囲 in one of six modes;
// the premultiplied pixel is scaled by it.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    int type;
    float offset;
    float range;
};

// saturate(num / range + bias); a range below zero (a movement may give one) turns the ramp round. A zero
// range is a hard threshold: the sign of num decides, and a pixel exactly on the threshold gives 0 (no
// 0 / 0 reaches the image); so does a quotient that is no number (an infinite offset over an infinite range).
float ramp(float num, float bias) {
    if (range == 0) return num > 0 ? 1 : 0;
    const float f = num / range + bias;
    return f > 0 ? min(f, 1) : 0;
}

// 1 when num / range + bias >= 0, the same way without a range.
float hardStep(float num, float bias) {
    if (range == 0) return num > 0 ? 1 : 0;
    return num / range + bias >= 0 ? 1 : 0;
}

float4 main(float4 position : SV_Position) : SV_Target0 {
    float4 c = loadTexel(texture0, int2(position.xy));
    if (c.a < kMinAlpha) return c;
    float y = luminance(c.rgb / c.a);
    float f = 0;
    switch (type) {
        case 0: f = ramp(y - offset, 1); break;
        case 1: f = ramp(offset - y, 1); break;
        case 2: f = ramp(min(y - offset, offset - y), 1); break;
        case 3: f = hardStep(min(y - offset, offset - y), 1); break;
        case 4: f = ramp(abs(y - offset), 0); break;
        case 5: f = hardStep(abs(y - offset), -1); break;
        default: f = 0; break;
    }
    return c * f;
}
