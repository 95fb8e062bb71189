#pragma once
// The key map of クロマキー as its definition states it, on the CPU: per pixel the distance from the key,
// the pixel's U and V and its opacity from the key range, rounded to half floats as the working format
// holds it; and the weight that 境界補正 makes of it with the direct box of each pixel's neighbours. The
// tests of クロマキー and of 特定色域変換 (which selects its range with the same map) build on it.

#include <algorithm>
#include <cmath>

#include "effects/ChromaKeyFilter.h"
#include "effects/YuvColour.h"
#include "media/ShaderSetFixture.h"

namespace KeyMapTest {

using ShaderTest::Px;

inline Px keyMapOf(const Effect::ChromaKeyFilter::Constants& k, const Px& p) {
    if (p[3] < 0.001f) return {0, 0, 0, 0};
    const auto ycc = Effect::YuvColour::fromRgb(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
    const float h = Effect::YuvColour::hue(ycc[1], ycc[2]);
    const float s = std::sqrt(ycc[1] * ycc[1] + ycc[2] * ycc[2]);
    float d = std::fabs(h - k.keyH);
    if (d >= 1) d = 2 - d;
    const float dh = std::max(0.0f, d - k.lenH), ds = std::max(0.0f, std::fabs(s - k.keyS) - k.lenS);
    return {std::max(std::fabs(k.keyS - s) / k.keyS, 8 * dh), ycc[1], ycc[2], std::min(1.0f, 8 * (dh + ds))};
}

inline GpuTest::Image keyMap(const GpuTest::Image& source, const Effect::ChromaKeyFilter::Constants& k) {
    GpuTest::Image map(source.width, source.height);
    for (std::uint32_t y = 0; y < source.height; ++y)
        for (std::uint32_t x = 0; x < source.width; ++x) {
            const Px m = keyMapOf(k, ShaderTest::pixel(source, int(x), int(y)));
            map.set(x, y, ShaderTest::half(m[0]), ShaderTest::half(m[1]), ShaderTest::half(m[2]),
                    ShaderTest::half(m[3]));
        }
    return map;
}

// The weight at (x, y): the opacity itself for a boundary n < 1, else max(0, (s × o × divie − 1) × n + 1)
// with s the opacities summed over the (2n + 1)² box (transparent outside the map).
inline float boxWeight(const GpuTest::Image& map, int x, int y, int n, float divie) {
    const float o = ShaderTest::pixel(map, x, y)[3];
    if (n < 1) return o;
    float sum = 0;
    for (int dy = -n; dy <= n; ++dy)
        for (int dx = -n; dx <= n; ++dx) sum += ShaderTest::pixel(map, x + dx, y + dy)[3];
    return std::max(0.0f, (sum * o * divie - 1) * float(n) + 1);
}

}  // namespace KeyMapTest
