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
        // The layer is lit by the normal of whichever part weighs more in its colour. A fragment in front
        // weighs its alpha against what it lets through of the layer; one behind weighs what the layer lets
        // through of it against the layer's alpha. A faint pane in front of a dense one leaves the dense
        // one's shading.
        float a = r.color.a;
        bool outweighs = r.frontOfLayer ? a >= (1 - a) * r.layerAlpha : r.layerAlpha < (1 - r.layerAlpha) * a;
        if (outweighs) normalTransparentBuffer[p] = n;
    }
}

#endif
