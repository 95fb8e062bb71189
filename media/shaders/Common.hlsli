// Helpers shared by the built-in shaders: guarded texel loads, luminance, the blend modes with which
// objects are composited, and the footprint sampling of textured sources. Colours are premultiplied RGBA.

#ifndef MOBRIX_COMMON_HLSLI
#define MOBRIX_COMMON_HLSLI

// Sources smaller than this alpha count as empty and are not drawn by the blend modes.
static const float kMinAlpha = 0.001;

// A texel at an integer position; 0 in every channel outside the texture. The bounds are checked here
// because not every backend gives 0 for loads outside a texture.
float4 loadTexel(Texture2D<float4> t, int2 p) {
    uint w, h;
    t.GetDimensions(w, h);
    if (p.x < 0 || p.y < 0 || p.x >= (int)w || p.y >= (int)h) return float4(0, 0, 0, 0);
    return t.Load(int3(p, 0));
}

float loadTexel1(Texture2D<float> t, int2 p) {
    uint w, h;
    t.GetDimensions(w, h);
    if (p.x < 0 || p.y < 0 || p.x >= (int)w || p.y >= (int)h) return 0;
    return t.Load(int3(p, 0));
}

// A texel at an integer position clamped into the texture.
float4 loadTexelClamped(Texture2D<float4> t, int2 p) {
    uint w, h;
    t.GetDimensions(w, h);
    return t.Load(int3(clamp(p, int2(0, 0), int2((int)w - 1, (int)h - 1)), 0));
}

// Integer remainders for operands that may be negative. The GLSL the shaders run as leaves % of a negative
// operand undefined, and drivers differ (a software rasterizer takes the bits as unsigned), so both work
// on the magnitudes, where % means the same everywhere. b must be above 0.
// The remainder of a / b with the sign of a, as C's %.
int remainderKeepingSign(int a, int b) {
    const int r = (int)((uint)abs(a) % (uint)b);
    return a < 0 ? -r : r;
}

// a wrapped into [0, b): a pattern indexed with it repeats across 0 without a seam or a mirror.
int2 wrapIndex(int2 a, int2 b) {
    const int2 r = int2(remainderKeepingSign(a.x, b.x), remainderKeepingSign(a.y, b.y));
    return r + (r < 0 ? b : int2(0, 0));
}

float luminance(float3 c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

float3 toYCbCr(float3 c) {
    return float3(luminance(c), -0.169 * c.r - 0.331 * c.g + 0.5 * c.b, 0.5 * c.r - 0.419 * c.g - 0.081 * c.b);
}

float3 fromYCbCr(float3 ycc) {
    return float3(ycc.x + 1.402 * ycc.z, ycc.x - 0.344 * ycc.y - 0.714 * ycc.z, ycc.x + 1.772 * ycc.y);
}

// k × v / v.a, where a transparent sum gives 0 instead of a division by zero.
float4 scaleToAlpha(float k, float4 v) { return v.a > 0 ? k * v / v.a : float4(0, 0, 0, 0); }

// Source s over destination d with blend mode `mode` and opacity alpha. The caller has already dropped
// sources whose alpha is below kMinAlpha. Modes 0 to 12 give R with R.a = s.a and return R × alpha;
// modes 20 to 23 compute the whole result; any other mode draws s × alpha.
float4 blendModes(int mode, float4 s, float4 d, float alpha) {
    float3 e = s.a * d.rgb;
    float3 r;
    switch (mode) {
        case 1: r = e + s.rgb; break;
        case 2: r = e - s.rgb; break;
        case 3: r = d.rgb * s.rgb; break;
        case 4: r = d.rgb * (s.a - s.rgb) + s.rgb; break;
        case 5: {
            float3 low = 2 * d.rgb * s.rgb;
            float3 high = 2 * (d.rgb * (s.a - s.rgb) + s.rgb) - s.a;
            r = float3(d.r < 0.5 ? low.r : high.r, d.g < 0.5 ? low.g : high.g, d.b < 0.5 ? low.b : high.b);
            break;
        }
        case 6: r = max(s.rgb, e); break;
        case 7: r = min(s.rgb, e); break;
        case 8: {
            float3 chroma = toYCbCr(e);
            r = fromYCbCr(float3(luminance(s.rgb), chroma.y, chroma.z));
            break;
        }
        case 9: {
            float3 chroma = toYCbCr(s.rgb);
            r = fromYCbCr(float3(luminance(e), chroma.y, chroma.z));
            break;
        }
        case 10: r = min(s.a, max(e + s.rgb - s.a, 0)); break;
        case 11: r = min(s.a, max(e + 2 * s.rgb - s.a, 0)); break;
        case 12: r = abs(e - s.rgb); break;
        case 20: {
            float4 v = s * alpha + d;
            return scaleToAlpha(min(s.a * alpha + d.a, 1), v);
        }
        case 21: {
            float4 v = s * alpha + d * (1 - s.a * alpha);
            return scaleToAlpha(min(s.a * alpha + d.a, 1), v);
        }
        case 22: {
            float4 v = s * alpha + d;
            return scaleToAlpha(max(d.a, s.a * alpha), v);
        }
        case 23: {
            float k = max(d.a - s.a * alpha, 0);
            return d.a > 0 ? k * d / d.a : d;
        }
        default: r = s.rgb; break;
    }
    return float4(r, s.a) * alpha;
}

// The number of samples along one axis for a footprint of f texels.
int footprintSamples(float f) { return clamp((int)(f / 2 + 1.5), 1, 16); }

// The mean of a 2 × 2 grid of samples over the parallelogram spanned by dx and dy around uv.
float4 sampleGrid2x2(Texture2D<float4> t, SamplerState s, float2 uv, float2 dx, float2 dy) {
    float2 stepX = dx / 2;
    float2 stepY = dy / 2;
    float2 origin = uv - (dx + dy) / 2;
    float4 sum = float4(0, 0, 0, 0);
    sum += t.SampleLevel(s, origin + 0.5 * stepX + 0.5 * stepY, 0);
    sum += t.SampleLevel(s, origin + 1.5 * stepX + 0.5 * stepY, 0);
    sum += t.SampleLevel(s, origin + 0.5 * stepX + 1.5 * stepY, 0);
    sum += t.SampleLevel(s, origin + 1.5 * stepX + 1.5 * stepY, 0);
    return sum / 4;
}

// Samples t around uv over the parallelogram spanned by the screen-space steps dx and dy (texture
// coordinates per pixel); footprint is the extent in texels per axis. Small footprints take one sample,
// larger ones the mean of an n × n grid so that reductions do not alias.
float4 sampleFootprint(Texture2D<float4> t, SamplerState s, float2 uv, float2 dx, float2 dy, float2 footprint) {
    if (footprint.x < 1.05 && footprint.y < 1.05) return t.Sample(s, uv);
    int nx = footprintSamples(footprint.x);
    int ny = footprintSamples(footprint.y);
    float2 stepX = dx / nx;
    float2 stepY = dy / ny;
    float2 origin = uv - (dx + dy) / 2;
    float4 sum = float4(0, 0, 0, 0);
    // Shrinks to between 40 and 67 % (a turned picture at 75 % among them) take the 2 × 2 grid: the same
    // four samples in the same order as the loop below, without a loop around the sampler, which the
    // software rasterizer runs at a fraction of the cost.
    if (nx == 2 && ny == 2) return sampleGrid2x2(t, s, uv, dx, dy);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            float2 at = origin + (i + 0.5) * stepX + (j + 0.5) * stepY;
            // Each sample covers one grid cell, whose size the sampler could take as gradients; but every
            // sampler of the set reads the top level only, with one filter for shrinking and enlarging, so
            // the level is the same read either way. Given per-pixel gradients the software rasterizer
            // leaves its fast sampling path (ten times the cost of the whole draw).
            sum += t.SampleLevel(s, at, 0);
        }
    }
    return sum / (nx * ny);
}

// The footprint sampling of a polygon's texture from the derivatives of its texture coordinate.
float4 sampleObjectTexture(Texture2D<float4> t, SamplerState s, float2 uv) {
    float w, h;
    t.GetDimensions(w, h);
    float2 dx = ddx(uv);
    float2 dy = ddy(uv);
    float2 footprint = float2(w, h) * (abs(dx) + abs(dy));
    return sampleFootprint(t, s, uv, dx, dy, footprint);
}

#endif
