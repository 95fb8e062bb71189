// Depth-only pass of a coloured polygon into a shadow map: the nearest fragment whose alpha is at least
// 0.5 stores (z, z²).
RWTexture2D<float2> depthBuffer : register(u0);

void main(float4 position : SV_Position, float vertexAlpha : COLOR) {
    int2 p = int2(position.xy);
    float z = position.z;
    if (z >= depthBuffer[p].x) discard;
    if (vertexAlpha < 0.5) discard;
    depthBuffer[p] = float2(z, z * z);
}
