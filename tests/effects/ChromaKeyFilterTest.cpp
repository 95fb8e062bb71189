// クロマキー through the registered class on tiny images, against a few-line CPU version of its key map and
// apply passes: keying a hue range, a grey key, the hue distance wrapping across the half turn, the box
// of 境界補正 eroding the border, spill correction and transparency correction, and an unset key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ScriptRegistryFixture.h"
#include "edit/Scene.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "effects/ChromaKeyFilter.h"
#include "effects/FilterFixture.h"
#include "effects/KeyMapReference.h"
#include "effects/YuvColour.h"

namespace {

using Effect::ChromaKeyFilter;
using FilterTest::Image;
using ShaderTest::Px;

struct Settings {
    double hueRange = 16, saturationRange = 96, boundary = 0;
    std::uint32_t key = 0x00ff00;
    bool unset = false, correct = false, transparent = false;
};

Image reference(const Image& source, const Settings& s) {
    if (s.unset) return source;
    const int n = static_cast<int>(s.boundary);
    const auto k = ChromaKeyFilter::keyConstants(((s.key >> 16) & 255) / 255.0f, ((s.key >> 8) & 255) / 255.0f,
                                                 (s.key & 255) / 255.0f, s.hueRange, s.saturationRange, n, s.correct,
                                                 s.transparent);
    const Image map = KeyMapTest::keyMap(source, k);
    Image out(source.width, source.height);
    for (int y = 0; y < int(source.height); ++y)
        for (int x = 0; x < int(source.width); ++x) {
            const Px m = ShaderTest::pixel(map, x, y), p = ShaderTest::pixel(source, x, y);
            if (m[3] < 0.001f) continue;
            float kk = KeyMapTest::boxWeight(map, x, y, n, k.divie);
            kk *= std::min(1.0f, std::max(m[0], k.transparent));
            const float c = m[0] * k.correct;
            Px r = ShaderTest::scale(p, kk);
            if (c >= 0.001f && c < 1) {
                const float luma = ShaderTest::luminance({p[0] / p[3], p[1] / p[3], p[2] / p[3], 1});
                const float u = std::clamp(k.keyU + (m[1] - k.keyU) / c, -0.5f, 0.5f);
                const float v = std::clamp(k.keyV + (m[2] - k.keyV) / c, -0.5f, 0.5f);
                r = ShaderTest::scale({(luma + 1.402f * v) * p[3], (luma - 0.344f * u - 0.714f * v) * p[3],
                                       (luma + 1.772f * u) * p[3], p[3]},
                                      kk);
            }
            out.set(std::uint32_t(x), std::uint32_t(y), r[0], r[1], r[2], r[3]);
        }
    return out;
}

Image run(const Image& source, const Settings& s) {
    auto filter = FilterTest::instance<ChromaKeyFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->hueRange.setValue(s.hueRange, 0);
    filter->saturationRange.setValue(s.saturationRange, 0);
    filter->boundary.setValue(s.boundary, 0);
    filter->keyColor.setRgb(s.key);
    filter->keyColor.noColor = s.unset ? 1 : 0;
    filter->colorCorrection.value = s.correct ? 1 : 0;
    filter->transparencyCorrection.value = s.transparent ? 1 : 0;
    return FilterTest::filter(*filter, source);
}

// Green, a greenish yellow, red, blue, grey, a half-transparent green, a darker green and nothing.
const Image kColours = ShaderTest::makeImage(4, 2,
                                             {{0, 1, 0, 1},
                                              {0.6f, 1, 0, 1},
                                              {1, 0, 0, 1},
                                              {0, 0, 1, 1},
                                              {0.5f, 0.5f, 0.5f, 1},
                                              {0, 0.5f, 0, 0.5f},
                                              {0.1f, 0.6f, 0.1f, 1},
                                              {0, 0, 0, 0}});

TEST(ChromaKeyFilterTest, KeysTheRangeAroundTheKeyColour) {
    // A 3 × 3 image of one hue with a different centre shows the box's erosion at the border.
    const Image green3 = ShaderTest::makeImage(3, 3, {{0, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 0, 1}});
    const Image red3 = ShaderTest::filledImage(3, 3, {1, 0, 0, 1});
    // A yellowish green of V just below 0 (hue just above -pi) and one further round.
    const Image acrossHalfTurn = ShaderTest::makeImage(2, 1, {{0.82f, 1, 0, 1}, {0.6f, 1, 0, 1}});
    struct Case {
        const char* name;
        const Image* source;
        Settings settings;
    };
    const std::vector<Case> cases = {
        {"green keyed, the rest kept", &kColours, {}},
        {"a wide hue range keys the yellowish green too", &kColours, {.hueRange = 64}},
        {"a grey key keys the grey", &kColours, {.hueRange = 0, .saturationRange = 0, .key = 0x808080}},
        {"a key hue near the half turn is close to one just across it",
         &acrossHalfTurn,
         {.hueRange = 4, .saturationRange = 64, .key = 0xd6ff00}},
        {"境界補正 1 erodes the border", &red3, {.boundary = 1, .key = 0x00ff00}},
        {"境界補正 1 around a keyed centre", &green3, {.boundary = 1, .key = 0xff00ff}},
        {"色彩補正 removes the spill", &kColours, {.hueRange = 40, .key = 0x00ff00, .correct = true}},
        {"透過補正 fades colours of the key's saturation", &kColours, {.hueRange = 40, .transparent = true}},
        {"an unset key passes the image through", &kColours, {.unset = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShaderTest::imagesMatch(run(*c.source, c.settings), reference(*c.source, c.settings),
                                            ShaderTest::kHalfAbsolute));
    }
}

// 境界補正 sums the box in a pass along the rows and one down the columns; the direct box of every pixel's
// (2b + 1)² neighbours is the reference, on an image whose hues wander in and out of the key's range so
// that the box straddles keyed and kept pixels everywhere. Without 境界補正 one pass makes each pixel's
// key and keys it; the reference is the direct form, a key map image (in the working format) and then
// the image keyed by it.
TEST(ChromaKeyFilterTest, TheSeparableBoxMatchesTheDirectBoxOnATexturedImage) {
    struct Case {
        const char* name;
        Settings settings;
        std::uint32_t width = 40, height = 30;
    };
    const Case cases[] = {
        {"no 境界補正", {.hueRange = 20, .saturationRange = 64, .boundary = 0, .key = 0xa08040}},
        {"no 境界補正, 色彩補正 and 透過補正",
         {.hueRange = 40, .saturationRange = 96, .boundary = 0, .key = 0xa08040, .correct = true, .transparent = true}},
        {"境界補正 1", {.hueRange = 20, .saturationRange = 64, .boundary = 1, .key = 0xa08040}},
        {"境界補正 3 with 色彩補正",
         {.hueRange = 20, .saturationRange = 64, .boundary = 3, .key = 0xa08040, .correct = true}},
        {"境界補正 8, the largest", {.hueRange = 20, .saturationRange = 64, .boundary = 8, .key = 0xa08040}},
        // Each pixel sums half of its line and takes the rest from the other pixel of its quad: odd sizes
        // put quads across the right and bottom edges.
        {"境界補正 5 on an image of odd sizes",
         {.hueRange = 20, .saturationRange = 64, .boundary = 5, .key = 0xa08040},
         41,
         31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image source = FilterTest::texturedImage(c.width, c.height);
        const Image out = run(source, c.settings);
        EXPECT_TRUE(ShaderTest::imagesMatch(out, reference(source, c.settings), FilterTest::kDirectForm));
        // The key takes some of the image whole and leaves some of the rest: the box sees both.
        std::uint32_t keyed = 0, kept = 0;
        for (std::uint32_t y = 0; y < out.height; ++y)
            for (std::uint32_t x = 0; x < out.width; ++x) {
                keyed += out.at(x, y)[3] == 0 ? 1 : 0;
                kept += out.at(x, y)[3] > 0.1f * source.at(x, y)[3] ? 1 : 0;
            }
        EXPECT_GT(keyed, 30u);
        EXPECT_GT(kept, 30u);
    }
}

TEST(ChromaKeyFilterTest, KeyedPixelsBecomeTransparentAndOthersStay) {
    // Independent of the reference: pure green under a green key goes, red stays, the border of an
    // all-red image at 境界補正 1 keeps 4/9 in the corners.
    const Image keyed = run(kColours, {});
    ASSERT_EQ(keyed.width, 4u);
    EXPECT_NEAR(keyed.at(0, 0)[3], 0, 1e-3);
    EXPECT_NEAR(keyed.at(2, 0)[3], 1, 1e-3);
    // The key 0xd6ff00 has V just above 0 (hue just below +pi); the pixel's hue lies just across.
    const Image across = run(ShaderTest::makeImage(2, 1, {{0.82f, 1, 0, 1}, {0.6f, 1, 0, 1}}),
                             {.hueRange = 4, .saturationRange = 64, .key = 0xd6ff00});
    ASSERT_EQ(across.width, 2u);
    EXPECT_NEAR(across.at(0, 0)[3], 0, 1e-3);
    EXPECT_GT(across.at(1, 0)[3], 0.4f);
    const Image eroded = run(ShaderTest::filledImage(3, 3, {1, 0, 0, 1}), {.boundary = 1});
    ASSERT_EQ(eroded.width, 3u);
    EXPECT_NEAR(eroded.at(0, 0)[3], 4.0f / 9, 2e-3);
    EXPECT_NEAR(eroded.at(1, 0)[3], 6.0f / 9, 2e-3);
    EXPECT_NEAR(eroded.at(1, 1)[3], 1, 2e-3);
}

// A track script may give 境界補正 any number. A box just past the item's range is summed like any other;
// one wider than the image (also one past the int32 range) leaves nothing opaque, and the filter still
// ends at once instead of reading the box texel by texel.
class ChromaKeyScriptedTest : public RegistryTest::ScriptRegistryFixture {};

TEST_F(ChromaKeyScriptedTest, BoxesBeyondTheItemsRangeFollowTheRuleAndEnd) {
    startScripts();
    dir.write("script.tra2",
              "@少し広い\nreturn 9\n@広い\nreturn 17\n@画像より広い\nreturn 1000000\n@遥か\nreturn 1e10\n");
    build();
    Edit::Scene scene(0, 0);
    auto object = scene.createEmptyObject(0, 0, 10);
    const struct {
        const wchar_t* script;
        int boundary;  // the reference's 境界補正; 0: nothing left
    } cases[] = {{L"少し広い", 9}, {L"広い", 17}, {L"画像より広い", 0}, {L"遥か", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(System::wideToUtf8(c.script)));
        const Settings wide{.hueRange = 20, .saturationRange = 64, .boundary = double(c.boundary), .key = 0xa08040};
        auto filter = FilterTest::instance<ChromaKeyFilter>();
        ASSERT_TRUE(filter);
        filter->hueRange.setValue(wide.hueRange, 0);
        filter->saturationRange.setValue(wide.saturationRange, 0);
        filter->keyColor.setRgb(wide.key);
        filter->keyColor.noColor = 0;
        filter->boundary.setMovement(*registry->findMovement(c.script).movement, object->getObjectFrames());
        // Texture keyed in part on the left, far from the key on the right: a box of 17 leaves the inside
        // of the right part whole.
        Image source = FilterTest::texturedImage(120, 60);
        for (std::uint32_t y = 0; y < source.height; ++y)
            for (std::uint32_t x = 40; x < source.width; ++x) source.set(x, y, 0, 0, 1, 1);
        const Image out = FilterTest::filterAt(*filter, source, object, 3);
        ASSERT_EQ(out.width, source.width);
        if (c.boundary > 0) {
            EXPECT_TRUE(ShaderTest::imagesMatch(out, reference(source, wide), FilterTest::kDirectForm));
            std::uint32_t kept = 0;
            for (std::uint32_t y = 0; y < out.height; ++y)
                for (std::uint32_t x = 0; x < out.width; ++x) kept += out.at(x, y)[3] > 0.1f * source.at(x, y)[3];
            EXPECT_GT(kept, 30u);
            continue;
        }
        for (std::uint32_t y = 0; y < out.height; ++y)
            for (std::uint32_t x = 0; x < out.width; ++x)
                ASSERT_EQ(ShaderTest::pixel(out, int(x), int(y)), (Px{0, 0, 0, 0})) << x << "," << y;
    }
}

// A track script may give either range any number: one that is no number keys as 0 does (no longer as
// the whole circle) and an infinite one as the nearer end of the item's range. One below zero and past any
// float keys nothing: without 境界補正 every pixel comes back as it was (no longer a colour put through the
// spill correction by a NaN), but for the correction 色彩補正 still makes by a pixel's saturation.
TEST(ChromaKeyFilterTest, RangesMovedPastTheirItemsActAsSoundOnes) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const auto greenKey = [](ChromaKeyFilter& f) {
        f.keyColor.setRgb(0x00ff00);
        f.keyColor.noColor = 0;
        f.boundary.setValue(0, 0);
    };
    for (auto item : {&ChromaKeyFilter::hueRange, &ChromaKeyFilter::saturationRange}) {
        FilterTest::expectMovedValuesActAs<ChromaKeyFilter>(kColours, item, {{nan, 0}, {inf, 256}, {-inf, 0}}, greenKey,
                                                            ShaderTest::kHalfAbsolute);
        for (int boundary : {0, 1}) {
            for (bool correct : {false, true}) {
                SCOPED_TRACE(testing::Message() << "境界補正 " << boundary << (correct ? ", 色彩補正" : ""));
                auto filter = FilterTest::instance<ChromaKeyFilter>();
                ASSERT_TRUE(filter);
                greenKey(*filter);
                filter->boundary.setValue(boundary, 0);
                filter->colorCorrection.value = correct ? 1 : 0;
                const FilterTest::FixedMovement script(-1e300);
                ((*filter).*item).assignMovement(script);
                const Image result = FilterTest::filter(*filter, kColours);
                // The box of 境界補正 still erodes the border, and 色彩補正 still corrects the pixels of the
                // key's hue by their distance in saturation.
                Settings far{.boundary = double(boundary), .key = 0x00ff00, .correct = correct};
                const bool hue = item == &ChromaKeyFilter::hueRange;
                (hue ? far.hueRange : far.saturationRange) = -1e300;
                const Image expected = boundary || (correct && !hue) ? reference(kColours, far) : kColours;
                EXPECT_TRUE(ShaderTest::imagesMatch(result, expected, ShaderTest::kHalfAbsolute));
            }
        }
    }
}

}  // namespace
// A grey's colour differences come out of the sums as rounding noise whose angle is any hue; keyed by
// that noise a grey key missed itself and the other greys. At the default ranges every grey is keyed
// (its distance from the key is only the key's least saturation) and a saturated colour is kept.
TEST(ChromaKeyFilterTest, AGreyKeyKeysEveryGrey) {
    const Image greys = ShaderTest::makeImage(4, 2,
                                              {{0.2f, 0.2f, 0.2f, 1},
                                               {0.5f, 0.5f, 0.5f, 1},
                                               {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1},
                                               {1, 1, 1, 1},
                                               {51 / 255.0f, 51 / 255.0f, 51 / 255.0f, 1},
                                               {0.25f, 0.25f, 0.25f, 0.5f},
                                               {1 / 255.0f, 1 / 255.0f, 1 / 255.0f, 1},
                                               {1, 0, 0, 1}});
    for (const std::uint32_t key : {0x808080u, 0x404040u, 0xc8c8c8u, 0x333333u, 0xffffffu, 0x010101u}) {
        SCOPED_TRACE(key);
        const Image out = run(greys, {.key = key});
        for (int i = 0; i < 7; ++i) EXPECT_LT(ShaderTest::pixel(out, i % 4, i / 4)[3], 0.01f) << "grey " << i;
        EXPECT_NEAR(ShaderTest::pixel(out, 3, 1)[3], 1.0f, 0.002f);
    }
}
