// The constants of the 3-D vertex shaders: b0 the object constants, b1 the light projection of the
// shadow pass. Matrices are stored so that row i gives output coordinate i.

#ifndef MOBRIX_VERTEX_HLSLI
#define MOBRIX_VERTEX_HLSLI

cbuffer Constant : register(b0) {
    row_major float4x4 projection;
    float alpha;
    int blend;
    row_major float4x4 normalWorld;
    float shine;
};

cbuffer LightConstant : register(b1) { row_major float4x4 lightProjection; };

// v divided by its length; a zero vector (a degenerate face, a model's "vn 0 0 0") stays zero instead of
// becoming NaN in the normal buffer.
float3 normalizeOrZero(float3 v) {
    float lengthSquared = dot(v, v);
    return lengthSquared > 0 ? v * rsqrt(lengthSquared) : float3(0, 0, 0);
}

// A normal turned into the world by the first three rows of normalWorld, with the shininess as w.
float4 worldNormal(float4 normal) {
    float3 n = normalizeOrZero(normal.xyz);
    return float4(dot(normalWorld[0].xyz, n), dot(normalWorld[1].xyz, n), dot(normalWorld[2].xyz, n), shine);
}

#endif
