#pragma once
// The BT.601 luminance and colour differences of a straight RGB colour, as the colour filters compute
// them on the CPU for the colours their items give (the shaders' toYCbCr).

#include <array>
#include <cmath>

namespace Effect::YuvColour {

using Yuv = std::array<float, 3>;

inline Yuv fromRgb(float r, float g, float b) {
    return {0.299f * r + 0.587f * g + 0.114f * b, -0.169f * r - 0.331f * g + 0.5f * b,
            0.5f * r - 0.419f * g - 0.081f * b};
}
inline Yuv fromRgb(const std::array<float, 4>& rgba) { return fromRgb(rgba[0], rgba[1], rgba[2]); }

// A grey's colour differences come out of the weighted sums as rounding noise (around 1e-8), not 0, and
// the angle of that noise is any hue at all; a chroma below this counts as none.
inline constexpr float kNoChroma = 1.0e-5f;

// The hue of (u, v) as a fraction of a half turn (-1..1); 0 for a colour without chroma, where the angle
// is undefined.
inline float hue(float u, float v) {
    if (u * u + v * v < kNoChroma * kNoChroma) return 0;
    return std::atan2(v, u) / 3.1415927f;
}

}  // namespace Effect::YuvColour
