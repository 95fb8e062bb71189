// The one-pixel blend of the compute shaders: c onto d by mode. A negative mode, and any mode beyond the
// four blends, stores c unchanged (alpha included); the copies test copyBlends first, since for them a
// mode beyond the four leaves the destination as it is.

#ifndef MOBRIX_PIXEL_HLSLI
#define MOBRIX_PIXEL_HLSLI

float4 blendPixel(int mode, float4 c, float4 d) {
    if (mode < 0) return c;
    float4 under = d * (1 - c.a);
    switch (mode) {
        case 0: return under + c;
        case 1: return float4(d.rgb * c.a + c.rgb, c.a) + under;
        case 2: return float4(d.rgb * c.a - c.rgb, c.a) + under;
        case 3: return float4(d.rgb * c.rgb, c.a) + under;
        default: return c;
    }
}

// Whether a pixel copy with this mode writes at all: a negative mode replaces, 0 to 3 blend, any other
// mode leaves the destination unchanged.
bool copyBlends(int mode) { return mode <= 3; }

// Whether p lies inside a UAV of the given size.
bool inside(int2 p, uint w, uint h) { return p.x >= 0 && p.y >= 0 && p.x < (int)w && p.y < (int)h; }

#endif
