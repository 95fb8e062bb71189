// The depth test and transparency layering of the 3-D polygon shaders. Depth values grow towards the
// viewer: 51.2 divided by a value is its distance, 0 means nothing drawn.

#ifndef MOBRIX_DEPTHSET_HLSLI
#define MOBRIX_DEPTHSET_HLSLI

#include "Object.hlsli"

// Rasterizer-ordered: overlapping fragments of one draw read and write them in primitive order where the
// device orders fragments. Every access comes before the one discard (depthOutput), so that the ordered
// part of the program ends before it.
RasterizerOrderedTexture2D<float> depthBuffer : register(u1);
RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);
RasterizerOrderedTexture2D<float> transparentDepthBuffer : register(u3);

static const float kDepthScale = 51.2;
static const float kOpaqueAlpha = 0.99;

// The stored surface's distance minus the fragment's, plus 0.5: 0 or less hides the fragment, below 1 it
// is drawn as a soft edge. Nothing stored (D <= 0) gives 1.
float coverFactor(float z, float D) { return D > 0 ? ((z - D) * kDepthScale + 0.5 * D * z) / (D * z) : 1; }

// The destination of a blend mode: the frame, with the transparent layer laid under it where the layer
// lies behind the opaque surface.
float4 blendDestination(int2 p, float D, float transparentDepth) {
    float4 d = loadTexel(frameBuffer, p);
    if (transparentDepth < D) d += transparentBuffer[p] * (1 - d.a);
    return d;
}

// What a depth-tested fragment does. kind: 0 dropped, 1 soft edge (output only), 2 transparent (layer
// updated, no output), 3 opaque (depth written, output).
static const int kDropped = 0;
static const int kSoftEdge = 1;
static const int kTransparent = 2;
static const int kOpaque = 3;

struct DepthResult {
    int kind;
    float4 color;
    bool frontOfLayer;     // transparent: the fragment lies at or in front of the layer
    float layerAlpha;      // transparent: the layer's alpha before this fragment
    bool clearedLayer;     // opaque: the layer behind the fragment was cleared
};

DepthResult depthTest(int2 p, float z, float4 s, float k) {
    DepthResult r;
    r.kind = kDropped;
    r.color = float4(0, 0, 0, 0);
    r.frontOfLayer = false;
    r.layerAlpha = 0;
    r.clearedLayer = false;

    float D = depthBuffer[p];
    float cover = coverFactor(z, D);
    if (cover <= 0) return r;
    float transparentDepth = transparentDepthBuffer[p];
    float4 d = blend != 0 ? blendDestination(p, D, transparentDepth) : float4(0, 0, 0, 0);
    float4 color;
    if (!blendedColor(s, k, d, color)) return r;

    if (cover < 1) {
        r.kind = kSoftEdge;
        r.color = cover * color;
        return r;
    }
    if (color.a < kOpaqueAlpha) {
        if (color.a < kMinAlpha) return r;
        float4 layer = transparentBuffer[p];
        r.layerAlpha = layer.a;
        if (z >= transparentDepth) {
            r.frontOfLayer = true;
            transparentDepthBuffer[p] = z;
            transparentBuffer[p] = layer * (1 - color.a) + color;
        } else {
            transparentBuffer[p] = color * (1 - layer.a) + layer;
        }
        r.kind = kTransparent;
        r.color = color;
        return r;
    }
    if (transparentDepth < z) {
        transparentDepthBuffer[p] = z;
        transparentBuffer[p] = float4(0, 0, 0, 0);
        r.clearedLayer = true;
    }
    depthBuffer[p] = z;
    r.kind = kOpaque;
    r.color = color;
    return r;
}

// The frame output of a depth-tested fragment: transparent fragments leave the frame as it is (a zero
// colour under the premultiplied "over" state of the 3-D passes).
float4 depthOutput(DepthResult r) {
    if (r.kind == kDropped) discard;
    return r.kind == kTransparent ? float4(0, 0, 0, 0) : r.color;
}

#endif
