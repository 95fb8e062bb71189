// Boxes of any width through running sums instead of 2r + 1 loads a pixel (ライト, カラーキー). Every box
// sums one value a texel (a coverage or a mask, its complement, or an earlier box's result) along one axis,
// so a box is the difference of two running sums P(t) = v(0) + … + v(t − 1), held in 32-bit floats (a
// running sum over a frame needs more than the working format's half floats). The sums are built in
// steps of radix 8 (each step's sums cover eight times the stretch of the last, from eight loads a pixel),
// so a frame takes four or five; texels outside the source count as 0. Four lines share a texel of the
// sums (effects/RunningSums.hlsli), which gives every step a quarter of the texels.
#include "Common.hlsli"
#include "RunningSums.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    float4 color;  // boxColour: the light's colour
    int2 axis;     // (1, 0) along x, (0, 1) along y
    int stride;    // prefixStep: the stretch the source's sums cover
    int channel;   // prefixSeed: 3 the alpha of an image, 0 the value of a sum
    int lo;        // the boxes: the window [t + lo, t + hi] along the axis, in source pixels
    int hi;
    int length;   // the boxes: the source's length along the axis (the running sums hold length + 1)
    float scale;  // the boxes: what the window's sum is multiplied by
};

// P(t) at t: the value of texel t − 1 (nothing before the first), for the four lines of the texel ...
float4 prefixSeed(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    int t = dot(p, axis);
    int first = 4 * dot(p, axis.yx);
    float4 s;
    [unroll] for (int k = 0; k < 4; ++k) {
        float4 v = loadTexel(texture0, axis * (t - 1) + axis.yx * (first + k));
        s[k] = channel == 3 ? v.a : v.x;
    }
    return s;
}

// ... and each step adds the sums 1 … 7 strides back, so that every sum covers eight times the stretch.
float4 prefixStep(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 s = texture0.Load(int3(p, 0));
    [unroll] for (int k = 1; k < 8; ++k) {
        int2 q = p - axis * (stride * k);
        if (dot(q, axis) >= 0) s += texture0.Load(int3(q, 0));
    }
    return s;
}

// The source's sum over the window of the output position q (texture0: the running sums).
float windowSum(int2 q) {
    int t = dot(q, axis);
    int a = clamp(t + lo, 0, length), b = clamp(t + hi + 1, 0, length);
    return sumBetween(texture0, axis, dot(q, axis.yx), a, b);
}

float4 boxScalar(float4 position : SV_Position) : SV_Target0 {
    return float4(scale * windowSum(int2(position.xy)), 0, 0, 0);
}

// The window's transparency: texels outside the source count as fully transparent.
float4 boxTransparency(float4 position : SV_Position) : SV_Target0 {
    return float4(scale * (float(hi - lo + 1) - windowSum(int2(position.xy))), 0, 0, 0);
}

float4 boxColour(float4 position : SV_Position) : SV_Target0 { return color * (scale * windowSum(int2(position.xy))); }
