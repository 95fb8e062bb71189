#pragma once
// The radial blur as its definition states it, sample by sample on the CPU: each output pixel the mean of
// n texels at the integer positions of p + i × step × (centre − p), texels outside the input transparent.
// The tests of the filter and of the scene change that calls it compare the GPU's walk with it.

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/gpu/GpuTestUtil.h"

namespace RadialTest {

// The mean for an output of ow × oh whose top left is (left, top) in input pixels; the centre is (x, y)
// from the input's centre; range in percent. Rounded to half floats as the GPU stores them.
inline GpuTest::Image radialMean(const GpuTest::Image& in, std::uint32_t ow, std::uint32_t oh, float left, float top,
                                 float range, float x, float y, int n) {
    const float cx = 0.5f * float(in.width) + x, cy = 0.5f * float(in.height) + y;
    const float step = range * 0.01f / float(n);
    const auto half = [](float v) { return GpuTest::fromHalf(GpuTest::toHalf(v)); };
    GpuTest::Image out(ow, oh);
    for (std::uint32_t qy = 0; qy < oh; ++qy) {
        for (std::uint32_t qx = 0; qx < ow; ++qx) {
            const float px = float(qx) + 0.5f + left, py = float(qy) + 0.5f + top;
            const float sx = (cx - px) * step, sy = (cy - py) * step;
            std::array<float, 4> sum{};
            for (int i = 0; i < n; ++i) {
                const int tx = int(std::floor(px + float(i) * sx)), ty = int(std::floor(py + float(i) * sy));
                if (tx < 0 || ty < 0 || tx >= int(in.width) || ty >= int(in.height)) continue;
                const float* t = in.at(std::uint32_t(tx), std::uint32_t(ty));
                for (int c = 0; c < 4; ++c) sum[c] += t[c];
            }
            out.set(qx, qy, half(sum[0] / float(n)), half(sum[1] / float(n)), half(sum[2] / float(n)),
                    half(sum[3] / float(n)));
        }
    }
    return out;
}

}  // namespace RadialTest
