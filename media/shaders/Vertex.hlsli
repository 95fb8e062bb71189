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

// A normal turned into the world by the first three rows of normalWorld, with the shininess as w.
float4 worldNormal(float4 normal) {
    float3 n = normalize(normal.xyz);
    return float4(dot(normalWorld[0].xyz, n), dot(normalWorld[1].xyz, n), dot(normalWorld[2].xyz, n), shine);
}

#endif
