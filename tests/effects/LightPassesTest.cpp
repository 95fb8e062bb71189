// The light filters on a registry that lacks the blur they call (ぼかし, or 放射ブラー for 閃光): the render
// service fails only the object that uses them, with "default effect not found", and draws the rest.

#include <gtest/gtest.h>

#include <string>

#include "DrawingFixture.h"
#include "effects/BloomFilter.h"
#include "effects/DiffusionFilter.h"
#include "effects/EffectCatalogue.h"
#include "effects/FlashFilter.h"
#include "effects/GlowFilter.h"
#include "effects/VideoOutput.h"
#include "support/LogCapture.h"

namespace {

using DrawTest::Image;
using DrawTest::Px;
using DrawTest::uniform;

// The output and the four light filters, without ぼかし and 放射ブラー.
void registerWithoutBlurs(Effect::EffectService& service) {
    service.registerEffect<Effect::VideoOutput>(Effect::VideoOutput::typeName);
    service.registerEffect<Effect::GlowFilter>(Effect::GlowFilter::typeName);
    service.registerEffect<Effect::BloomFilter>(Effect::BloomFilter::typeName);
    service.registerEffect<Effect::FlashFilter>(Effect::FlashFilter::typeName);
    service.registerEffect<Effect::DiffusionFilter>(Effect::DiffusionFilter::typeName);
}

class LightPassesTest : public DrawTest::Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        registry.reset();
        registry.emplace(
            Effect::EffectService::Catalogue{&Effect::EffectCatalogue::registerMovements, &registerWithoutBlurs});
    }
};

TEST_F(LightPassesTest, AMissingBlurFailsOnlyItsObject) {
    const Px red = {1, 0, 0, 1}, blue = {0, 0, 1, 1};
    addObject(0, uniform(8, 8, red));
    // One object a filter, each over the red one.
    std::int32_t layer = 1;
    for (const wchar_t* name : {Effect::GlowFilter::registryName, Effect::BloomFilter::registryName,
                                Effect::FlashFilter::registryName, Effect::DiffusionFilter::registryName}) {
        addObject(layer++, uniform(8, 8, blue), L"標準描画", {make(name)});
    }
    ::Test::LogCapture log;
    const Image frame = renderFrame();
    ASSERT_EQ(frame.width, kWidth);
    // The object below shows where the failing ones would lie over it.
    const float* centre = frame.at(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre[0], 1, 2e-3f);
    EXPECT_NEAR(centre[2], 0, 2e-3f);
    // Each object is skipped, its line naming the class it missed.
    int blur = 0, radial = 0;
    for (const ::Test::LogEntry& entry : log.ofType("ERROR")) {
        if (entry.message.find("object skipped") == std::string::npos) continue;
        EXPECT_NE(entry.message.find("default effect not found"), std::string::npos) << entry.message;
        blur += entry.message.find("Effect::BokashiFilter") != std::string::npos ? 1 : 0;
        radial += entry.message.find("Effect::BlurFilter") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(blur, 3);
    EXPECT_EQ(radial, 1);
}

}  // namespace
