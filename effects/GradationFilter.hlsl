// グラデーション: a two-colour gradient of one of four shapes around a centre; the filter composites it
// into the image.
#include "Common.hlsli"

cbuffer Constant : register(b0) {
    float4 col0;
    float4 col1;
    float2 offset;
    float2 direction;
    float range;
    int type;
};

float smoothStep01(float t) { return t * t * (3 - 2 * t); }

// saturate(num / range), which a range below zero turns round. A zero range is a hard edge: the sign of
// num decides, and exactly on the edge gives 0 (no 0 / 0 reaches the image).
float ramp(float num) {
    if (range != 0) return saturate(num / range);
    return num > 0 ? 1 : 0;
}

float4 main(float4 position : SV_Position) : SV_Target0 {
    float2 p = position.xy + offset;
    float2 across = float2(-direction.y, direction.x);
    float f = 0;
    switch (type) {
        case 0: f = 1 - smoothStep01(ramp(dot(p, direction) + range / 2)); break;
        case 1: f = smoothStep01(ramp(length(p))); break;
        case 2: f = 1 - smoothStep01(ramp(range - (abs(dot(p, direction)) + abs(dot(p, across))))); break;
        case 3: f = 1 - smoothStep01(ramp(range - abs(dot(p, direction)))); break;
        default: f = 0; break;
    }
    return col0 + f * (col1 - col0);
}
