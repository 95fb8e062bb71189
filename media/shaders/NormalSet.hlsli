// The normal buffers that the lit 3-D polygon shaders fill for the lighting pass.

#ifndef MOBRIX_NORMALSET_HLSLI
#define MOBRIX_NORMALSET_HLSLI

#include "DepthSet.hlsli"

RasterizerOrderedTexture2D<float4> normalBuffer : register(u4);
RasterizerOrderedTexture2D<float4> normalTransparentBuffer : register(u5);

// normal: xyz the surface normal, w the shininess; back faces turn the normal round.
void writeNormals(int2 p, DepthResult r, float4 normal, bool frontFace) {
    float4 n = float4(frontFace ? normal.xyz : -normal.xyz, normal.w);
    if (r.kind == kOpaque) {
        normalBuffer[p] = n;
        if (r.clearedLayer) normalTransparentBuffer[p] = float4(0, 0, 0, -1);
    } else if (r.kind == kTransparent) {
        // A fragment at or in front of the layer is its nearest surface and gives the layer its normal; one
        // behind the layer gives it only where its own alpha outweighs the layer's in front of it.
        if (r.frontOfLayer || r.color.a > r.layerAlpha) normalTransparentBuffer[p] = n;
    }
}

#endif
