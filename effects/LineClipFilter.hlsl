// 斜めクリッピング's passes: they read no texture and give only an alpha, by which the blend multiplies
// the target (colour and alpha).

cbuffer constant0 : register(b0) {
    float2 offset;     // -(image size / 2 + centre)
    float2 direction;  // the line's normal, pointing to the kept side
    float length;      // the soft edge, pixels
    float range;       // half the band's width (negative: the band is removed)
};

float ease(float s) { return s * s * (3 - 2 * s); }

// The kept side of the line: a smooth step of `length` pixels centred on the line.
float4 lineMask(float4 position : SV_Position) : SV_Target0 {
    float d = dot(position.xy + offset, direction);
    return float4(0, 0, 0, ease(saturate((d + length / 2) / length)));
}

// A band of |range| on each side of the line is kept (range > 0) or removed (range < 0); the soft edge
// lies inside the band.
float4 bandMask(float4 position : SV_Position) : SV_Target0 {
    float d = dot(position.xy + offset, direction);
    float sigma = range > 0 ? 1 : -1;
    return float4(0, 0, 0, ease(saturate((range - sigma * abs(d)) / length)));
}
