// 単色化 through the registered class on tiny images: the premultiplied pixel moved towards the colour's
// Y, U and V by 強さ (all three, or only the chroma with 輝度を保持する), against a few-line CPU version of
// the formula, and the colour driven by a 拡張色設定 behind the filter.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterFixture.h"
#include "effects/MonochromeFilter.h"
#include "effects/YuvColour.h"

namespace {

using FilterTest::Image;
using ShaderTest::Px;

// Four premultiplied RGBA pixels: opaque, half transparent, white and fully transparent. Code
// below relies on the layout: expected() reads row 0 alone, and the last test finds the
// transparent pixel at floats 12 to 15.
const Image kSource =
    ShaderTest::makeImage(4, 1, {{0.2f, 0.4f, 0.6f, 1}, {0.25f, 0.125f, 0.0625f, 0.5f}, {1, 1, 1, 1}, {0, 0, 0, 0}});

// Works on kSource; strength is a fraction (1 for 強さ 100) and rgb is the straight colour, 0 to 1 a
// channel.
Image expected(float strength, bool keep, std::array<float, 3> rgb) {
    const Effect::YuvColour::Yuv target = Effect::YuvColour::fromRgb(rgb[0], rgb[1], rgb[2]);
    // A level of 0 leaves that component as the pixel has it, so keep holds Y while U and V still
    // move.
    const float level[3] = {keep ? 0 : strength, strength, strength};
    Image out = kSource;
    for (std::uint32_t x = 0; x < out.width; ++x) {
        float* p = out.at(x, 0);
        Effect::YuvColour::Yuv c = Effect::YuvColour::fromRgb(p[0], p[1], p[2]);
        // The pixel is premultiplied, so the target is scaled by alpha first: at strength 1 the
        // pixel of alpha 0.5 ends on half the target, and the transparent one stays 0.
        for (int i = 0; i < 3; ++i) c[i] += level[i] * (target[i] * p[3] - c[i]);
        // Back to RGB without a clamp, so a channel leaving 0 to 1 is expected from the filter
        // too.
        out.set(x, 0, c[0] + 1.402f * c[2], c[0] - 0.344f * c[1] - 0.714f * c[2], c[0] + 1.772f * c[1], p[3]);
    }
    return out;
}

TEST(MonochromeFilterTest, PixelsMoveTowardsTheColour) {
    struct Case {
        const char* name;
        double strength;
        bool keep;
        // The same colour as `colour` below, in bytes: 0x33, 0x66, 0xcc are 51, 102, 204, over 255
        // giving 0.2, 0.4, 0.8. Change both together.
        std::uint32_t rgb;
        std::array<float, 3> colour;
    };
    for (const Case& c : {
             Case{"強さ 0 changes nothing", 0, false, 0xff0000, {1, 0, 0}},
             Case{"強さ 100 without 輝度を保持する gives the colour at the pixel's alpha",
                  100,
                  false,
                  0x3366cc,
                  {0.2f, 0.4f, 0.8f}},
             Case{"輝度を保持する moves only the chroma", 100, true, 0xff0000, {1, 0, 0}},
             Case{"強さ 50 goes half way", 50, false, 0x00ff00, {0, 1, 0}},
         }) {
        SCOPED_TRACE(c.name);
        auto filter = FilterTest::instance<Effect::MonochromeFilter>();
        ASSERT_TRUE(filter);
        filter->strength.setValue(c.strength, 0);
        filter->keepLuminance.value = c.keep ? 1 : 0;
        filter->color.setRgb(c.rgb);
        EXPECT_TRUE(ShaderTest::imagesMatch(FilterTest::filter(*filter, kSource),
                                            expected(static_cast<float>(c.strength * 0.01), c.keep, c.colour),
                                            ShaderTest::kHalfAbsolute));
    }
}

TEST(MonochromeFilterTest, AnExtendedColourSettingBehindDrivesTheColour) {
    auto filter = FilterTest::instance<Effect::MonochromeFilter>();
    auto setting = FilterTest::instance<Effect::ExpandedColorFilter>();
    ASSERT_TRUE(filter && setting);
    filter->keepLuminance.value = 0;
    // White differs from the setting's blue, so the match below fails if the filter uses its own
    // colour.
    filter->color.setRgb(0xffffff);
    setting->red.setValue(0, 0);
    setting->green.setValue(0, 0);
    setting->blue.setValue(255, 0);
    Edit::Scene scene(1, 0);
    auto object = scene.createEmptyObject(0, 0, 9);
    object->effects = {filter, setting};
    Render::RenderSection section;
    section.setCurrentObject(object);
    section.extendedColor = 1;
    // 強さ is not set here, so the expected strength of 1 rests on the item starting at 100.
    EXPECT_TRUE(ShaderTest::imagesMatch(FilterTest::filter(*filter, kSource, section), expected(1, false, {0, 0, 1}),
                                        ShaderTest::kHalfAbsolute));
}

// A 強さ past any float, from a track script, moves the pixels as far as the image holds and leaves
// nothing undefined: every channel a number, each alpha kept and the transparent pixel transparent.
TEST(MonochromeFilterTest, AStrengthPastAnyFloatLeavesNothingUndefined) {
    // 1e39 overflows a float only if converted before the scaling by 0.01, which brings it to
    // 1e37; ±1e300 overflows either way.
    for (double strength : {1e300, -1e300, 1e39}) {
        for (bool keep : {false, true}) {
            SCOPED_TRACE(testing::Message() << "強さ " << strength << (keep ? ", 輝度を保持する" : ""));
            auto filter = FilterTest::instance<Effect::MonochromeFilter>();
            ASSERT_TRUE(filter);
            filter->keepLuminance.value = keep ? 1 : 0;
            filter->color.setRgb(0x3366cc);
            const FilterTest::FixedMovement script(strength);
            filter->strength.assignMovement(script);
            const Image result = FilterTest::filter(*filter, kSource);
            // Must stop the test on a mismatch, since the loop indexes both images by the result's
            // size.
            ASSERT_EQ(result.pixels.size(), kSource.pixels.size());
            for (std::size_t i = 0; i < result.pixels.size(); ++i) {
                ASSERT_TRUE(std::isfinite(result.pixels[i])) << "channel " << i;
                if (i % 4 == 3) {
                    EXPECT_EQ(result.pixels[i], kSource.pixels[i]) << "alpha of pixel " << i / 4;
                }
            }
            // Here both the colour times alpha and the pixel are 0, so an infinite strength would
            // multiply 0 and give NaN.
            for (std::size_t k = 12; k < 16; ++k) EXPECT_EQ(result.pixels[k], 0.0f) << "the transparent pixel";
        }
    }
}

}  // namespace
