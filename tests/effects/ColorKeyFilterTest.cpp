// カラーキー through the registered class: the hard-edged mask of the box around the key colour in Y, U
// and V multiplied into the image, the softened mask of 境界補正 (with the border eroded), and an unset key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ScriptRegistryFixture.h"
#include "edit/Scene.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "effects/ColorKeyFilter.h"
#include "effects/FilterFixture.h"
#include "effects/YuvColour.h"

namespace {

using FilterTest::Image;
using ShaderTest::Px;

struct Settings {
    double luminanceRange = 400, differenceRange = 400, boundary = 0;
    std::uint32_t key = 0x0000ff;
    bool unset = false;
};

Image reference(const Image& source, const Settings& s) {
    if (s.unset) return source;
    const auto key = Effect::YuvColour::fromRgb(((s.key >> 16) & 255) / 255.0f, ((s.key >> 8) & 255) / 255.0f,
                                                (s.key & 255) / 255.0f);
    const float len[3] = {float(s.luminanceRange / 4096), float(s.differenceRange / 4096),
                          float(s.differenceRange / 4096)};
    const int w = int(source.width), h = int(source.height), n = int(s.boundary);
    std::vector<float> mask(std::size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px p = ShaderTest::pixel(source, x, y);
            float m = 0;
            if (p[3] >= 0.001f) {
                const auto c = Effect::YuvColour::fromRgb(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
                for (int i = 0; i < 3; ++i) m += std::fabs(c[i] - key[i]) >= len[i] ? 1.0f : 0.0f;
            }
            mask[std::size_t(y * w + x)] = std::min(1.0f, m);
        }
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : mask[std::size_t(y * w + x)]; };
    Image out = source;
    const float divie = 1.0f / float((2 * n + 1) * (2 * n + 1));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float k = at(x, y);
            if (n >= 1 && k >= 0.001f) {
                float sum = 0;
                for (int dy = -n; dy <= n; ++dy)
                    for (int dx = -n; dx <= n; ++dx) sum += at(x + dx, y + dy);
                k = std::max(0.0f, (sum * k * divie - 1) * n + 1);
            } else if (n >= 1) {
                k = 0;
            }
            const Px p = ShaderTest::scale(ShaderTest::pixel(source, x, y), k);
            out.set(std::uint32_t(x), std::uint32_t(y), p[0], p[1], p[2], p[3]);
        }
    return out;
}

Image run(const Image& source, const Settings& s) {
    auto filter = FilterTest::instance<Effect::ColorKeyFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->luminanceRange.setValue(s.luminanceRange, 0);
    filter->differenceRange.setValue(s.differenceRange, 0);
    filter->boundary.setValue(s.boundary, 0);
    filter->keyColor.setRgb(s.key);
    filter->keyColor.noColor = s.unset ? 1 : 0;
    return FilterTest::filter(*filter, source);
}

TEST(ColorKeyFilterTest, TheBoxAroundTheKeyBecomesTransparent) {
    // Blue, a near blue, a far blue, red, half-transparent blue, white.
    const Image colours = ShaderTest::makeImage(3, 2,
                                                {{0, 0, 1, 1},
                                                 {0.02f, 0.02f, 0.95f, 1},
                                                 {0.3f, 0.3f, 0.7f, 1},
                                                 {1, 0, 0, 1},
                                                 {0, 0, 0.5f, 0.5f},
                                                 {1, 1, 1, 1}});
    const Image red3 = ShaderTest::filledImage(3, 3, {1, 0, 0, 1});
    struct Case {
        const char* name;
        const Image* source;
        Settings settings;
    };
    const std::vector<Case> cases = {
        {"hard-edged without 境界補正", &colours, {}},
        {"a wider box takes the far blue too", &colours, {.luminanceRange = 1000, .differenceRange = 1000}},
        {"境界補正 1 softens and erodes the border", &red3, {.boundary = 1}},
        {"境界補正 1 next to keyed pixels", &colours, {.boundary = 1}},
        {"境界補正 2, the box wider than the image", &colours, {.boundary = 2}},
        {"an unset key passes the image through", &colours, {.unset = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShaderTest::imagesMatch(run(*c.source, c.settings), reference(*c.source, c.settings),
                                            ShaderTest::kHalfAbsolute));
    }
    // Independent of the reference: blue goes, red stays whole.
    const Image keyed = run(colours, {});
    ASSERT_EQ(keyed.width, 3u);
    EXPECT_EQ(keyed.at(0, 0)[3], 0.0f);
    EXPECT_NEAR(keyed.at(0, 1)[3], 1, 1e-3);
}

// From ColorKeyFilter::kRunningSumRadius on, the box is read from running sums; the mask's sums are
// whole numbers, so the picture is the direct box's. A keyed block in a corner of a textured image just
// large enough that the widest box still keeps a few pixels whole: the box sees the block, the rest and
// the border.
TEST(ColorKeyFilterTest, AWideBoundaryFollowsTheDirectBox) {
    Image source = FilterTest::texturedImage(176, 168);
    for (std::uint32_t y = 0; y < 12; ++y)
        for (std::uint32_t x = 0; x < 12; ++x) source.set(x, y, 0, 0, 1, 1);
    const int first = Effect::ColorKeyFilter::kRunningSumRadius;
    for (const int n : {first - 1, first, 40, 80}) {
        SCOPED_TRACE(n);
        const Settings settings{.boundary = double(n)};
        const Image out = run(source, settings);
        EXPECT_TRUE(ShaderTest::imagesMatch(out, reference(source, settings), FilterTest::kDirectForm));
        std::uint32_t keyed = 0, whole = 0;
        for (std::uint32_t y = 0; y < out.height; ++y)
            for (std::uint32_t x = 0; x < out.width; ++x) {
                keyed += out.at(x, y)[3] == 0 ? 1 : 0;
                whole += std::fabs(out.at(x, y)[3] - source.at(x, y)[3]) < 1e-3f ? 1 : 0;
            }
        EXPECT_GT(keyed, 144u);
        EXPECT_GT(whole, 0u);
    }
}

// A track script may give 境界補正 any number: a box wider than the image, also one past the int32 range,
// leaves nothing opaque (it is no box of none).
class ColorKeyScriptedTest : public RegistryTest::ScriptRegistryFixture {};

TEST_F(ColorKeyScriptedTest, ABoxPastTheInt32RangeLeavesNothing) {
    startScripts();
    dir.write("script.tra2", "@画像より広い\nreturn 100000\n@遥か\nreturn 1e10\n");
    build();
    Edit::Scene scene(0, 0);
    auto object = scene.createEmptyObject(0, 0, 10);
    // Far from the blue key: without a box nothing would be keyed.
    const Image source = ShaderTest::filledImage(20, 10, {1, 0, 0, 1});
    for (const wchar_t* script : {L"画像より広い", L"遥か"}) {
        SCOPED_TRACE(testing::PrintToString(System::wideToUtf8(script)));
        auto filter = FilterTest::instance<Effect::ColorKeyFilter>();
        ASSERT_TRUE(filter);
        filter->keyColor.setRgb(0x0000ff);
        filter->keyColor.noColor = 0;
        filter->boundary.setMovement(*registry->findMovement(script).movement, object->getObjectFrames());
        const Image out = FilterTest::filterAt(*filter, source, object, 3);
        ASSERT_EQ(out.width, source.width);
        for (std::uint32_t y = 0; y < out.height; ++y)
            for (std::uint32_t x = 0; x < out.width; ++x)
                ASSERT_EQ(ShaderTest::pixel(out, int(x), int(y)), (Px{0, 0, 0, 0})) << x << "," << y;
    }
}

// A track script may give either range any number: one that is no number keys as 0 does (nothing), not
// as one that holds every colour, and an infinite one as the nearer end of the item's range.
TEST(ColorKeyFilterTest, RangesThatAreNoNumberOrInfiniteActAsSoundOnes) {
    using Effect::ColorKeyFilter;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Blue, a near blue, a far blue and red.
    const Image colours =
        ShaderTest::makeImage(2, 2, {{0, 0, 1, 1}, {0.02f, 0.02f, 0.95f, 1}, {0.3f, 0.3f, 0.7f, 1}, {1, 0, 0, 1}});
    const auto blueKey = [](ColorKeyFilter& f) {
        f.keyColor.setRgb(0x0000ff);
        f.keyColor.noColor = 0;
        f.boundary.setValue(0, 0);
    };
    for (auto item : {&ColorKeyFilter::luminanceRange, &ColorKeyFilter::differenceRange}) {
        FilterTest::expectMovedValuesActAs<ColorKeyFilter>(colours, item, {{nan, 0}, {inf, 4096}, {-inf, 0}}, blueKey,
                                                           ShaderTest::kHalfAbsolute);
    }
}

}  // namespace
