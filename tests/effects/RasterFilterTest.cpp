// ラスター through the registered class: the sine and the random wave (read from the program's own noise
// values) against a CPU walk of the same rows, both directions, the growth by the amplitude (none in a
// filter object) and the identities.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "edit/Scene.h"
#include "effects/FilterFixture.h"
#include "effects/RasterFilter.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"

namespace {

using Effect::RasterFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::Px;

struct Raster {
    double amplitude = 3, wavelength = 8, cycle = 0.5;
    bool vertical = false, random = false, filterObject = false;
    double seconds = 0.4;
};

float cycleOf(const Raster& r, int len) {
    const int h = int(r.wavelength);
    return float(r.seconds * r.cycle * h + ((len / h) + 1) * h - len / 2.0);
}

float randomWave(const std::vector<float>& values, float q, float cycle, float divideRange, float pi2) {
    auto at = [&](int x, int y) { return x < 0 || y < 0 ? 0.0f : values[std::size_t(y * 256 + x)]; };
    const int octave[3] = {1, 2, 4};
    const float weight[3][3] = {{16, 8, 4}, {8, 4, 2}, {4, 2, 1}};
    float sum = 0;
    for (int o = 0; o < 3; ++o) {
        const int m = octave[o];
        for (int j = 0; j < 3; ++j) {
            const float qj = q + cycle / float(1 << j);
            const int n = int(float(m) * qj * divideRange) + 1 + 6 * j + o;
            const int i = n % 256;
            const float amplitude = j == 0 ? at(i, 1 + o) : (j == 1 ? at(7 + o, i) : at(i, i));
            sum += weight[o][j] * amplitude * std::sin(float(m) * qj * pi2);
        }
    }
    return sum / 49;
}

Image reference(const Image& in, const Raster& r) {
    const int amp = int(r.amplitude), h = int(r.wavelength);
    const int len = int(r.vertical ? in.width : in.height);
    const float cycle = cycleOf(r, len), pi2 = float(2 * 3.141592653589793 / h), divide = 1.0f / float(h);
    const std::vector<float> values = Resource::noiseTextureValues();
    const int grow = r.filterObject ? 0 : 2 * amp, offset = r.filterObject ? amp : 0;
    const int ow = int(in.width) + (r.vertical ? 0 : grow), oh = int(in.height) + (r.vertical ? grow : 0);
    Image out(static_cast<std::uint32_t>(ow), static_cast<std::uint32_t>(oh));
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            const int across = r.vertical ? x : y, along = r.vertical ? y : x;
            float a, b;
            if (r.random) {
                a = randomWave(values, float(across - 1), cycle, divide, pi2);
                b = randomWave(values, float(across + 1), cycle, divide, pi2);
            } else {
                a = std::sin((float(across - 1) + cycle) * pi2);
                b = std::sin((float(across + 1) + cycle) * pi2);
            }
            const int lo = int(std::min(a, b) * float(amp) + 0.5f), hi = int(std::max(a, b) * float(amp) + 0.5f);
            const int base = along + offset - amp;
            Px sum{};
            for (int k = lo; k <= hi; ++k)
                sum = ShaderTest::add(
                    sum, r.vertical ? ShaderTest::pixel(in, x, base + k) : ShaderTest::pixel(in, base + k, y));
            sum = ShaderTest::scale(sum, 1.0f / float(hi - lo + 1));
            out.set(std::uint32_t(x), std::uint32_t(y), half(sum[0]), half(sum[1]), half(sum[2]), half(sum[3]));
        }
    }
    return out;
}

// prepare may put movements on the items after their values are set.
Image run(const Image& source, const Raster& r, const std::function<void(RasterFilter&)>& prepare = {}) {
    FilterTest::registry();
    if (!Resource::ResourceService::instance()) new Resource::ResourceService();  // the noise texture's owner
    auto filter = FilterTest::instance<RasterFilter>();
    filter->amplitude.setValue(r.amplitude, 0);
    filter->wavelength.setValue(r.wavelength, 0);
    filter->cycle.setValue(r.cycle, 0);
    filter->vertical.value = r.vertical ? 1 : 0;
    filter->random.value = r.random ? 1 : 0;
    if (prepare) prepare(*filter);
    Edit::Scene scene(0, 0);
    scene.videoRate = 30;
    scene.videoScale = 1;
    Render::RenderSection section;
    section.scene = &scene;
    section.filterObjectMode = r.filterObject ? 1 : 0;
    section.object.lastFrame = 100;
    section.time = r.seconds * 30;
    return FilterTest::filter(*filter, source, section);
}

// Vertical stripes of colour (so that sideways shifts show) over a horizontal alpha ramp.
Image stripes(std::uint32_t w, std::uint32_t h) {
    Image image(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            image.set(x, y, half(float(x % 4) / 4), half(float(y % 3) / 3), half(float(x) / float(w)), 1);
    return image;
}

TEST(RasterFilterTest, RowsFollowTheWave) {
    const Image source = stripes(12, 10);
    // A row whose rounding of a shift falls the other way on the GPU moves its mean by one texel.
    const Tolerance tolerance = Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    struct Case {
        const char* name;
        Raster r;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {"horizontal sine", {}, 18, 10},
        {"vertical sine", {.vertical = true}, 12, 16},
        {"horizontal random", {.amplitude = 4, .wavelength = 5, .random = true}, 20, 10},
        {"vertical random", {.amplitude = 2, .wavelength = 3, .vertical = true, .random = true}, 12, 14},
        {"filter object", {.filterObject = true}, 12, 10},
        {"moving backwards", {.cycle = -2, .seconds = 1.3}, 18, 10},
        // Far enough back that the noise indices go below 0: they keep their sign and read nothing.
        {"random moving far backwards",
         {.amplitude = 40, .wavelength = 7, .cycle = -2, .random = true, .seconds = 3},
         92,
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.r);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.r), tolerance));
    }
}

// Each line's window comes from a pass of its own and only its texels inside the source are summed: wide
// windows that cross either edge of the source, on every line of both directions, over storage left by an
// earlier frame.
TEST(RasterFilterTest, WindowsCrossingTheEdgesKeepTheirMean) {
    const Image source = stripes(9, 7);
    const Tolerance tolerance = Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    for (const Raster r :
         {Raster{.amplitude = 7, .wavelength = 5}, Raster{.amplitude = 6, .wavelength = 4, .vertical = true},
          Raster{.amplitude = 8, .wavelength = 6, .filterObject = true},
          Raster{.amplitude = 5, .wavelength = 4, .vertical = true, .random = true}}) {
        SCOPED_TRACE(testing::Message() << "amplitude " << r.amplitude << (r.vertical ? ", vertical" : "")
                                        << (r.filterObject ? ", filter object" : "") << (r.random ? ", random" : ""));
        const auto grow = std::uint32_t(r.filterObject ? 0 : 2 * r.amplitude);
        FilterTest::leaveUsedStorage(9 + (r.vertical ? 0 : grow), 7 + (r.vertical ? grow : 0), 1);
        EXPECT_TRUE(imagesMatch(run(source, r), reference(source, r), tolerance));
    }
}

TEST(RasterFilterTest, ZeroAmplitudeOrWavelengthIsTheIdentity) {
    const Image source = stripes(12, 10);
    for (const Raster r : {Raster{.amplitude = 0}, Raster{.wavelength = 0}, Raster{.amplitude = 0, .random = true}}) {
        EXPECT_TRUE(imagesMatch(run(source, r), source, GpuTest::kHalfAbsolute));
    }
    // 横幅 20 grows the horizontal raster by 40.
    EXPECT_EQ(run(source, {.amplitude = 20}).width, 52u);
}

// Growth that would take a side past the largest an image can have is held there, cut alike at both ends:
// a patch in the middle of a long strip (16380 pixels, 横幅 20: 16384, not 16420) comes out as that of a
// short strip, moved by the growth that fits (2 each side), and stays in the output's middle.
TEST(RasterFilterTest, GrowthHeldAtTheLargestSideKeepsTheImageInTheMiddle) {
    const Tolerance tolerance = Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    constexpr std::uint32_t kLong = 16380, kShort = 40, kAcross = 6;
    constexpr std::uint32_t kMost = Media::ResourceBuffer::kMaxSize, kShift = (kLong - kShort) / 2;
    // Transparent lines with a patch of stripes over the middle 20 texels, along x or y.
    const auto strip = [](std::uint32_t along, bool vertical) {
        Image image(vertical ? kAcross : along, vertical ? along : kAcross);
        for (std::uint32_t k = along / 2 - 10; k < along / 2 + 10; ++k)
            for (std::uint32_t j = 0; j < kAcross; ++j)
                image.set(vertical ? j : k, vertical ? k : j, half(float((k + 10 - along / 2) % 4) / 4),
                          half(float(j) / 8), 0.5f, 1);
        return image;
    };
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        const Raster r{.amplitude = 20, .wavelength = 5, .vertical = vertical};
        const Image longOne = run(strip(kLong, vertical), r), shortOne = run(strip(kShort, vertical), r);
        ASSERT_EQ(vertical ? longOne.height : longOne.width, kMost);
        ASSERT_EQ(vertical ? longOne.width : longOne.height, kAcross);
        ASSERT_EQ(vertical ? shortOne.height : shortOne.width, kShort + 40);
        // The short strip's whole output, against the long one's from where its start lands.
        const std::uint32_t from = kShift + (kMost - kLong) / 2 - 20;
        Image part(shortOne.width, shortOne.height);
        for (std::uint32_t y = 0; y < part.height; ++y)
            for (std::uint32_t x = 0; x < part.width; ++x) {
                const float* p = vertical ? longOne.at(x, from + y) : longOne.at(from + x, y);
                part.set(x, y, p[0], p[1], p[2], p[3]);
            }
        EXPECT_TRUE(imagesMatch(part, shortOne, tolerance));
    }
}

// A script may move 周期 to any number: one that is no number stands still as 0 does and an infinite one
// runs as the nearer end of the range, in both waves, instead of blanking the lines. The amplitude is wide
// enough that the random wave's shifts do not all round to 0.
TEST(RasterFilterTest, ACycleThatIsNoNumberOrInfiniteActsAsASoundOne) {
    const Image source = stripes(12, 10);
    const Tolerance tolerance = Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double moved, sound;
    };
    for (const bool random : {false, true}) {
        for (const Case c : {Case{nan, 0}, Case{inf, 40}, Case{-inf, -40}}) {
            SCOPED_TRACE(std::to_string(c.moved) + (random ? " random" : " sine"));
            const FilterTest::FixedMovement script(c.moved);
            const Raster plain{.amplitude = 40, .wavelength = 7, .cycle = c.sound, .random = random, .seconds = 1.3};
            const Image sound = run(source, plain);
            EXPECT_TRUE(imagesMatch(run(source, plain, [&](RasterFilter& f) { f.cycle.assignMovement(script); }), sound,
                                    tolerance));
            // The sound value shows: the wave stands elsewhere than at the default 周期.
            EXPECT_FALSE(imagesMatch(
                sound, run(source, {.amplitude = 40, .wavelength = 7, .random = random, .seconds = 1.3}), tolerance));
        }
    }
}

}  // namespace
