// Depth-only pass of a textured polygon into a shadow map: the nearest fragment whose alpha is at least
// 0.5 stores (z, z²). The test and the store are one rasterizer-ordered read-modify-write; the discard
// comes after it.
RasterizerOrderedTexture2D<float2> depthBuffer : register(u0);
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

void main(float4 position : SV_Position, float2 uv : TEXCOORD, float vertexAlpha : COLOR) {
    int2 p = int2(position.xy);
    float z = position.z;
    float alpha = texture0.Sample(sampler0, uv).a * vertexAlpha;
    bool drop = z >= depthBuffer[p].x || alpha < 0.5;
    if (!drop) depthBuffer[p] = float2(z, z * z);
    if (drop) discard;
}
