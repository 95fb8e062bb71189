// 扇クリッピング's passes: they read no texture and give only an alpha, by which the blend multiplies
// the target (colour and alpha). d = dot(q, direction) is the signed distance of the pixel to an edge.

cbuffer constant0 : register(b0) {
    float2 offset;      // -(image size / 2 + centre)
    float2 directionS;  // normal of the start edge
    float2 directionE;  // normal of the end edge
    float2 directionL;  // the side of the apex the fan opens to
    float range;        // half the soft edge
    float limit;        // the apex's softening
};

float ease(float s) { return s * s * (3 - 2 * s); }

// Below 180 degrees: the fan between the two edges, on the side of directionL, is removed.
float4 narrowFan(float4 position : SV_Position) : SV_Target0 {
    float2 q = position.xy + offset;
    float m = max(dot(q, directionE), dot(q, directionS));
    float u = ease(saturate((range - m) / (2 * range)));
    float v = ease(saturate((limit - dot(q, directionL)) / limit));
    return float4(0, 0, 0, 1 - u * v);
}

// From 180 degrees: only the complementary narrow fan stays.
float4 wideFan(float4 position : SV_Position) : SV_Target0 {
    float2 q = position.xy + offset;
    float m = min(dot(q, directionE), dot(q, directionS));
    float u = ease(saturate((m + range) / (2 * range)));
    float v = ease(saturate((dot(q, directionL) + limit) / limit));
    return float4(0, 0, 0, u * v);
}
