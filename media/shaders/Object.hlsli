// The object constants of the 3-D drawing shaders and the colour of a polygon fragment under a blend
// mode, with the frame copy at t1 as destination.

#ifndef MOBRIX_OBJECT_HLSLI
#define MOBRIX_OBJECT_HLSLI

#include "Common.hlsli"

cbuffer Constant : register(b0) {
    row_major float4x4 projection;  // to clip space; row i gives clip coordinate i
    float alpha;
    int blend;
    row_major float4x4 normalWorld;  // rows 0 to 2 turn a normal
    float shine;
};

Texture2D<float4> frameBuffer : register(t1);

// The colour of a fragment with source s and coverage k, blended onto d with the object's blend mode.
// Returns false when the fragment is to be dropped.
bool blendedColor(float4 s, float k, float4 d, out float4 color) {
    color = s * k;
    if (blend == 0) return true;
    if (s.a < kMinAlpha) return false;
    color = blendModes(blend, s, d, k);
    return true;
}

#endif
