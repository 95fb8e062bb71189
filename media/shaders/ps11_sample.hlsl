// Sampled copy through the sampler the caller bound.
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target0 { return texture0.Sample(sampler0, uv); }
