#pragma once
// CPU models of the passes the light filters share, for their pixel tests: ぼかし's box blur in its three
// edge modes, the bright-part extraction, the tint and the blend entries they draw with.

#include <algorithm>
#include <array>
#include <cmath>

#include "media/ShaderSetFixture.h"

namespace LightTest {

using GpuTest::Image;
using ShaderTest::Px;

// One box pass of radius r along an axis: mode 0 grows by 2r (output i takes source i − 2r … i), mode 1
// keeps the size with transparent outside, mode 2 repeats the edge.
inline Image boxPass(const Image& in, bool vertical, int r, int mode) {
    const int grow = mode == 0 ? 2 * r : 0;
    Image out(in.width + (vertical ? 0 : grow), in.height + (vertical ? grow : 0));
    for (int y = 0; y < int(out.height); ++y) {
        for (int x = 0; x < int(out.width); ++x) {
            Px sum{};
            for (int k = -r; k <= r; ++k) {
                int sx = vertical ? x : x + k - (mode == 0 ? r : 0);
                int sy = vertical ? y + k - (mode == 0 ? r : 0) : y;
                if (mode == 2) {
                    sx = std::clamp(sx, 0, int(in.width) - 1);
                    sy = std::clamp(sy, 0, int(in.height) - 1);
                }
                sum = ShaderTest::add(sum, ShaderTest::pixel(in, sx, sy));
            }
            sum = ShaderTest::scale(sum, 1.0f / float(2 * r + 1));
            out.set(std::uint32_t(x), std::uint32_t(y), sum[0], sum[1], sum[2], sum[3]);
        }
    }
    return out;
}

// ぼかし's execute with aspect 0: two boxes per axis, vertical first.
inline Image blur(Image image, int r, int mode) {
    if (r <= 0) return image;
    const int radii[4] = {r - r / 2, r - r / 2, r / 2, r / 2};
    for (int i = 0; i < 4; ++i)
        if (radii[i] > 0) image = boxPass(image, i % 2 == 0, radii[i], mode);
    return image;
}

inline Image blurBox(Image image, int r, int mode) {
    if (r <= 0) return image;
    return boxPass(boxPass(image, true, r, mode), false, r, mode);
}

inline Image extractLight(const Image& in, float threshold, float ratio, float limit) {
    Image out(in.width, in.height);
    for (std::uint32_t y = 0; y < in.height; ++y) {
        for (std::uint32_t x = 0; x < in.width; ++x) {
            const float* p = in.at(x, y);
            const float k = std::max(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2] - threshold, 0.0f) * ratio;
            out.set(x, y, std::min(k * p[0], limit), std::min(k * p[1], limit), std::min(k * p[2], limit),
                    std::min(k, 1.0f));
        }
    }
    return out;
}

inline void tint(Image& light, const Px& colour) {
    for (std::uint32_t y = 0; y < light.height; ++y) {
        for (std::uint32_t x = 0; x < light.width; ++x) {
            const float a = light.at(x, y)[3];
            light.set(x, y, colour[0] * a, colour[1] * a, colour[2] * a, a);
        }
    }
}

// The blend entries: 0 over, 12 add (alpha over), 13 add (alpha under), 4 copy.
inline Px blend(int entry, const Px& s, const Px& d) {
    switch (entry) {
        case 0:
            return {s[0] + d[0] * (1 - s[3]), s[1] + d[1] * (1 - s[3]), s[2] + d[2] * (1 - s[3]),
                    s[3] + d[3] * (1 - s[3])};
        case 12:
            return {s[0] + d[0], s[1] + d[1], s[2] + d[2], s[3] + d[3] * (1 - s[3])};
        case 13:
            return {s[0] + d[0], s[1] + d[1], s[2] + d[2], s[3] * (1 - d[3]) + d[3]};
        default:
            return s;
    }
}

// Source drawn into target at T(x, y) = S(x + dx, y + dy), transparent outside the source.
inline void placeAt(const Image& source, Image& target, int dx, int dy, int entry) {
    for (std::uint32_t y = 0; y < target.height; ++y) {
        for (std::uint32_t x = 0; x < target.width; ++x) {
            const Px s = ShaderTest::pixel(source, int(x) + dx, int(y) + dy);
            const Px d = ShaderTest::pixel(target, int(x), int(y));
            const Px v = blend(entry, s, d);
            target.set(x, y, v[0], v[1], v[2], v[3]);
        }
    }
}

inline void place(const Image& source, Image& target, int entry) {
    placeAt(source, target, (int(source.width) - int(target.width)) / 2, (int(source.height) - int(target.height)) / 2,
            entry);
}

inline Image rounded(Image image) {
    for (float& v : image.pixels) v = ShaderTest::half(v);
    return image;
}

}  // namespace LightTest
