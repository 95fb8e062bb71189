// Depth-only pass of a textured polygon into a shadow map: the nearest fragment whose alpha is at least
// 0.5 stores (z, z²).
RWTexture2D<float2> depthBuffer : register(u0);
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

void main(float4 position : SV_Position, float2 uv : TEXCOORD, float vertexAlpha : COLOR) {
    int2 p = int2(position.xy);
    float z = position.z;
    if (z >= depthBuffer[p].x) discard;
    if (texture0.Sample(sampler0, uv).a * vertexAlpha < 0.5) discard;
    depthBuffer[p] = float2(z, z * z);
}
