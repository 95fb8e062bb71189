// Depth-only pass of a coloured polygon into a shadow map: the nearest fragment whose alpha is at least
// 0.5 stores (z, z²). The test and the store are one rasterizer-ordered read-modify-write; the discard
// comes after it.
RasterizerOrderedTexture2D<float2> depthBuffer : register(u0);

void main(float4 position : SV_Position, float vertexAlpha : COLOR) {
    int2 p = int2(position.xy);
    float z = position.z;
    bool drop = z >= depthBuffer[p].x || vertexAlpha < 0.5;
    if (!drop) depthBuffer[p] = float2(z, z * z);
    if (drop) discard;
}
