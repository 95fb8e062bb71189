// The object drawing's textured quad in the plain blend (通常) when its footprint is the same over the whole
// draw: the drawing chooses the sampling once on the CPU instead of every pixel choosing among one sample,
// the 2 × 2 grid and the general grid. A software rasterizer runs every branch of a choice made per pixel,
// all the samplers of all three ways included, so the choice costs more than the sampling it picks. Each
// entry is the same sampling and the same arithmetic as that way of the general pixel shader (the blend
// mode 0 part of ps30_polygon_texture.hlsl), so the picture is the same.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);

// Footprints below 1.05 texels on both axes: one sample.
float4 singleSample(float4 position : SV_Position, float2 uv : TEXCOORD, float vertexAlpha : COLOR) : SV_Target0 {
    return texture0.Sample(sampler0, uv) * vertexAlpha;
}

// Footprints from 1 to 3 texels on both axes, neither below 1.05 on both: the mean of a 2 × 2 grid.
float4 gridSample(float4 position : SV_Position, float2 uv : TEXCOORD, float vertexAlpha : COLOR) : SV_Target0 {
    return sampleGrid2x2(texture0, sampler0, uv, ddx(uv), ddy(uv)) * vertexAlpha;
}
