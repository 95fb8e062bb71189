// ルミナンスキー through the registered class: each of the six modes on a luminance ramp, a zero 輝度範囲
// as a hard threshold (a pixel exactly on it transparent, nothing undefined reaching the image), and the
// almost transparent pixel copied.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ScriptRegistryFixture.h"
#include "edit/Scene.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "effects/FilterFixture.h"
#include "effects/LuminanceKeyFilter.h"

namespace {

using FilterTest::Image;

// Greys 0, 0.25, 0.5, 0.75, 1 and an almost transparent pixel.
const Image kRamp = ShaderTest::makeImage(6, 1,
                                          {{0, 0, 0, 1},
                                           {0.25f, 0.25f, 0.25f, 1},
                                           {0.5f, 0.5f, 0.5f, 1},
                                           {0.75f, 0.75f, 0.75f, 1},
                                           {1, 1, 1, 1},
                                           {0.0002f, 0.0002f, 0.0002f, 0.0005f}});

Image keyed(const std::vector<float>& factors) {
    Image out = kRamp;
    for (std::uint32_t x = 0; x < 5; ++x) {
        float* p = out.at(x, 0);
        out.set(x, 0, p[0] * factors[x], p[1] * factors[x], p[2] * factors[x], p[3] * factors[x]);
    }
    return out;
}

Image run(int mode, double reference, double range) {
    auto filter = FilterTest::instance<Effect::LuminanceKeyFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->mode.value = mode;
    filter->reference.setValue(reference, 0);
    filter->range.setValue(range, 0);
    return FilterTest::filter(*filter, kRamp);
}

TEST(LuminanceKeyFilterTest, EachModeOnARamp) {
    struct Case {
        const char* name;
        int mode;
        double reference, range;  // 0..4096 levels: 2048 is 0.5, 1024 a quarter
        std::vector<float> factors;
    };
    const std::vector<Case> cases = {
        {"暗い部分を透過", 0, 2048, 1024, {0, 0, 1, 1, 1}},
        {"暗い部分を透過, a long ramp", 0, 2048, 4096, {0.5f, 0.75f, 1, 1, 1}},
        {"明るい部分を透過", 1, 2048, 2048, {1, 1, 1, 0.5f, 0}},
        {"明暗部分を透過", 2, 2048, 2048, {0, 0.5f, 1, 0.5f, 0}},
        {"明暗部分を透過(補間無し)", 3, 2048, 1536, {0, 1, 1, 1, 0}},
        {"基準部分を透過", 4, 2048, 2048, {1, 0.5f, 0, 0.5f, 1}},
        {"基準部分を透過(補間無し)", 5, 2048, 1000, {1, 1, 0, 1, 1}},
        {"an unknown mode clears", 9, 2048, 1024, {0, 0, 0, 0, 0}},
        // Zero ranges, the threshold at black: black lies exactly on it and is transparent; the sign of
        // the difference decides elsewhere.
        {"輝度範囲 0, dark part", 0, 0, 0, {0, 1, 1, 1, 1}},
        {"輝度範囲 0, bright part", 1, 0, 0, {0, 0, 0, 0, 0}},
        {"輝度範囲 0, both parts", 2, 0, 0, {0, 0, 0, 0, 0}},
        {"輝度範囲 0, both parts without interpolation", 3, 0, 0, {0, 0, 0, 0, 0}},
        {"輝度範囲 0, reference part", 4, 0, 0, {0, 1, 1, 1, 1}},
        {"輝度範囲 0, reference part without interpolation", 5, 0, 0, {0, 1, 1, 1, 1}},
        {"輝度範囲 0 at a grey threshold", 0, 1536, 0, {0, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image result = run(c.mode, c.reference, c.range);
        EXPECT_TRUE(ShaderTest::imagesMatch(result, keyed(c.factors), ShaderTest::kHalfAbsolute));
        for (float v : result.pixels) EXPECT_FALSE(std::isnan(v));
    }
}

// A track script may give either level any number. A 輝度範囲 below zero follows the same rule, which turns
// the ramp round; a level that is no number counts 0; an infinite one follows the rule too, and nothing
// undefined reaches the image.
class LuminanceKeyScriptedTest : public RegistryTest::ScriptRegistryFixture {};

TEST_F(LuminanceKeyScriptedTest, LevelsBeyondTheRangeFollowTheRule) {
    startScripts();
    dir.write("script.tra2", "@負\nreturn -1024\n@無\nreturn 0/0\n@無限\nreturn math.huge\n");
    build();
    Edit::Scene scene(0, 0);
    auto object = scene.createEmptyObject(0, 0, 10);
    struct Case {
        const char* name;
        int mode;
        const wchar_t* referenceScript;  // null: 2048 (0.5)
        const wchar_t* rangeScript;      // null: 512
        std::vector<float> factors;
    };
    const Case cases[] = {
        // (Y - 0.5) / -0.25 + 1: the bright part goes.
        {"dark part, range -1024", 0, nullptr, L"負", {1, 1, 1, 0, 0}},
        {"bright part, range -1024", 1, nullptr, L"負", {0, 0, 1, 1, 1}},
        // |Y - 0.5| / -0.25 is never above 0.
        {"reference part, range -1024", 4, nullptr, L"負", {0, 0, 0, 0, 0}},
        {"reference part without interpolation, range -1024", 5, nullptr, L"負", {0, 0, 0, 0, 0}},
        {"range no number: a threshold at 0.5", 0, nullptr, L"無", {0, 0, 0, 1, 1}},
        {"reference no number: 0", 0, L"無", nullptr, {1, 1, 1, 1, 1}},
        {"infinite range", 4, nullptr, L"無限", {0, 0, 0, 0, 0}},
        {"infinite reference over an infinite range", 4, L"無限", L"無限", {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = FilterTest::instance<Effect::LuminanceKeyFilter>();
        ASSERT_TRUE(filter);
        filter->mode.value = c.mode;
        filter->reference.setValue(2048, 0);
        filter->range.setValue(512, 0);
        if (c.referenceScript)
            filter->reference.setMovement(*registry->findMovement(c.referenceScript).movement,
                                          object->getObjectFrames());
        if (c.rangeScript)
            filter->range.setMovement(*registry->findMovement(c.rangeScript).movement, object->getObjectFrames());
        const Image result = FilterTest::filterAt(*filter, kRamp, object, 3);
        EXPECT_TRUE(ShaderTest::imagesMatch(result, keyed(c.factors), ShaderTest::kHalfAbsolute));
        for (float v : result.pixels) ASSERT_FALSE(std::isnan(v));
    }
}

}  // namespace
