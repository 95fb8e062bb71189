// 拡張色設定 through the render service: an object whose 単色化 is followed by a 拡張色設定 is drawn in the
// setting's colour (the render section switches the lookup on for the object), and without the setting in
// the filter's own colour.

#include <gtest/gtest.h>

#include <memory>

#include "DrawingFixture.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/MonochromeFilter.h"

namespace {

using DrawTest::Px;

class ExtendedColourRender : public DrawTest::Drawing {};

TEST_F(ExtendedColourRender, TheSettingBehindAFilterDrivesItsColour) {
    auto mono = std::dynamic_pointer_cast<Effect::MonochromeFilter>(make(Effect::MonochromeFilter::registryName));
    auto setting =
        std::dynamic_pointer_cast<Effect::ExpandedColorFilter>(make(Effect::ExpandedColorFilter::registryName));
    ASSERT_TRUE(mono && setting);
    mono->keepLuminance.value = 0;
    mono->color.setRgb(0xffffff);
    setting->red.setValue(0, 0);
    setting->green.setValue(0, 0);
    setting->blue.setValue(255, 0);
    auto object = addObject(0, DrawTest::uniform(4, 4, {0.5f, 0.5f, 0.5f, 1}), L"標準描画", {mono, setting});

    const auto centre = [&] { return DrawTest::pixelOf(renderFrame(), kWidth / 2, kHeight / 2); };
    const Px blue = centre();
    EXPECT_NEAR(blue[0], 0, 2e-3);
    EXPECT_NEAR(blue[1], 0, 2e-3);
    EXPECT_NEAR(blue[2], 1, 2e-3);

    // Without the setting the filter's own white.
    object->effects.pop_back();
    const Px white = centre();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(white[std::size_t(i)], 1, 2e-3);
}

}  // namespace
