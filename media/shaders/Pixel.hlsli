// The one-pixel blend of the compute shaders: c onto d by mode; a negative mode stores c unchanged.
// Returns false when the destination is to be left as it is.

#ifndef MOBRIX_PIXEL_HLSLI
#define MOBRIX_PIXEL_HLSLI

bool blendPixel(int mode, float4 c, float4 d, bool storeOtherModes, out float4 result) {
    result = c;
    if (mode < 0) return true;
    float4 under = d * (1 - c.a);
    switch (mode) {
        case 0: result = under + c; return true;
        case 1: result = float4(d.rgb * c.a + c.rgb, c.a) + under; return true;
        case 2: result = float4(d.rgb * c.a - c.rgb, c.a) + under; return true;
        case 3: result = float4(d.rgb * c.rgb, c.a) + under; return true;
        default: return storeOtherModes;
    }
}

// Whether p lies inside a UAV of the given size.
bool inside(int2 p, uint w, uint h) { return p.x >= 0 && p.y >= 0 && p.x < (int)w && p.y < (int)h; }

#endif
