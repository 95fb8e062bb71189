// What the registered built-in filters share: one set of shaders and constants per class that every call
// fills again, and pixel counts and strengths read from items that a track-bar script may move anywhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/ColorFilter.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "media/ResourceBuffer.h"

namespace {

using FilterTest::Image;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;

// A new instance of the registered effect of that name, with its item of that name given the movement.
std::shared_ptr<Effect::EffectBase> movedEffect(const std::wstring& effect, const std::wstring& item,
                                                const Effect::MovementBase& movement) {
    std::shared_ptr<Effect::EffectBase> made = FilterTest::registry().createEffect(effect);
    EXPECT_NE(made, nullptr);
    if (!made) return nullptr;
    auto* number = dynamic_cast<Effect::EffectItemNumber*>(made->findItem(item));
    EXPECT_NE(number, nullptr) << "no number item";
    if (number) number->assignMovement(movement);
    return made;
}

TEST(BuiltinEffectPatternTest, InstancesOfOneClassShareShadersButNotTheirValues) {
    const Image source = FilterTest::texturedImage(12, 8);
    auto brighter = FilterTest::instance<Effect::ColorFilter>();
    auto identity = FilterTest::instance<Effect::ColorFilter>();
    brighter->brightness.setValue(150, 0);
    const Image first = FilterTest::filter(*brighter, source);
    // The second instance fills the shared constants with its own values; the first gets its own again.
    EXPECT_TRUE(imagesMatch(FilterTest::filter(*identity, source), source, kHalfAbsolute));
    EXPECT_TRUE(imagesMatch(FilterTest::filter(*brighter, source), first, kHalfAbsolute));
    EXPECT_FALSE(imagesMatch(first, source, kHalfAbsolute));
}

// A size or spread moved far below zero, or to no number, draws as 0 does: it never wraps round to a
// spread of a thousand million pixels (which grew the image to the buffer limit, or never ended).
TEST(BuiltinEffectPatternTest, PixelCountsBeyondTheRangeActAsTheNearestSensibleCount) {
    struct Row {
        const wchar_t* effect;
        const wchar_t* item;
    };
    const Row rows[] = {
        {L"ぼかし", L"範囲"}, {L"グロー", L"拡散"},   {L"グロー", L"ぼかし"},
        {L"ライト", L"拡散"}, {L"縁取り", L"サイズ"}, {L"ドロップシャドウ", L"拡散"},
    };
    const Image source = FilterTest::texturedImage(16, 16);
    static const FilterTest::FixedMovement zero(0), farBelow(-3.0e9),
        noNumber(std::numeric_limits<double>::quiet_NaN());
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        auto reference = movedEffect(row.effect, row.item, zero);
        ASSERT_NE(reference, nullptr);
        const Image expected = FilterTest::filter(*reference, source);
        for (const FilterTest::FixedMovement* moved : {&farBelow, &noNumber}) {
            auto effect = movedEffect(row.effect, row.item, *moved);
            ASSERT_NE(effect, nullptr);
            std::unique_ptr<Media::ResourceBuffer> out;
            Render::RenderSection section;
            effect->filterVideo(out, section, MediaTest::makeBuffer(source));
            EXPECT_NE(out, nullptr);
            if (!out) continue;
            // The size first: a wrapped spread grew the image to the buffer limit, too large to read back.
            EXPECT_EQ(out->width, expected.width);
            EXPECT_EQ(out->height, expected.height);
            if (out->width != expected.width || out->height != expected.height) continue;
            EXPECT_TRUE(imagesMatch(MediaTest::readImage(*out), expected, kHalfAbsolute));
        }
    }
}

// A turn moved far below zero ends in one step: 極座標変換 turned by -1e300 still gives its image of the
// usual size, and one moved to minus infinity draws as no turn.
TEST(BuiltinEffectPatternTest, AnAngleFarBelowZeroEnds) {
    const Image source = FilterTest::texturedImage(16, 16);
    static const FilterTest::FixedMovement zero(0), farBelow(-1.0e300),
        minusInfinity(-std::numeric_limits<double>::infinity());
    auto reference = movedEffect(L"極座標変換", L"回転", zero);
    ASSERT_NE(reference, nullptr);
    const Image expected = FilterTest::filter(*reference, source);
    auto far = movedEffect(L"極座標変換", L"回転", farBelow);
    const Image turned = FilterTest::filter(*far, source);
    EXPECT_EQ(turned.width, expected.width);
    EXPECT_EQ(turned.height, expected.height);
    auto infinite = movedEffect(L"極座標変換", L"回転", minusInfinity);
    EXPECT_TRUE(imagesMatch(FilterTest::filter(*infinite, source), expected, kHalfAbsolute));
}

// A strength or colour level moved to no number draws as 0 does, one moved to infinity as the item's far
// end: the image never fills with NaN (an infinite strength times a pixel that already matches gave 0 × ∞;
// 色調補正 with 飽和する off clamps nothing afterwards).
TEST(BuiltinEffectPatternTest, LevelsThatAreNoNumberOrInfiniteActAsTheItemsEnds) {
    struct Row {
        const wchar_t* effect;
        const wchar_t* item;
    };
    const Row rows[] = {
        {L"単色化", L"強さ"},     {L"グラデーション", L"強さ"}, {L"ノイズ", L"強さ"},
        {L"ノイズ除去", L"強さ"}, {L"色調補正", L"明るさ"},     {L"色調補正", L"コントラスト"},
        {L"色調補正", L"色相"},   {L"色調補正", L"輝度"},       {L"色調補正", L"彩度"},
    };
    const double inf = std::numeric_limits<double>::infinity();
    static const FilterTest::FixedMovement noNumber(std::numeric_limits<double>::quiet_NaN()), plusInfinity(inf),
        minusInfinity(-inf);
    const Image source = FilterTest::texturedImage(16, 12);
    // 色調補正 without 飽和する, so that nothing clamps what its pass computes.
    const auto unclamped = [](Effect::EffectBase& effect) {
        if (auto* check = dynamic_cast<Effect::EffectItemCheck*>(effect.findItem(L"飽和する"))) check->value = 0;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        auto at = [&](double value) {
            std::shared_ptr<Effect::EffectBase> made = FilterTest::registry().createEffect(row.effect);
            EXPECT_NE(made, nullptr);
            if (!made) return Image();
            unclamped(*made);
            auto* item = dynamic_cast<Effect::EffectItemNumber*>(made->findItem(row.item));
            EXPECT_NE(item, nullptr);
            if (item) item->setValue(value, 0);
            return FilterTest::filter(*made, source);
        };
        const struct {
            const FilterTest::FixedMovement* movement;
            Image expected;
        } cases[] = {{&noNumber, at(0)}, {&plusInfinity, at(1e9)}, {&minusInfinity, at(-1e9)}};
        for (const auto& c : cases) {
            auto effect = movedEffect(row.effect, row.item, *c.movement);
            ASSERT_NE(effect, nullptr);
            unclamped(*effect);
            const Image result = FilterTest::filter(*effect, source);
            EXPECT_TRUE(imagesMatch(result, c.expected, kHalfAbsolute)) << "moved to " << (&c - cases);
            EXPECT_TRUE(
                std::none_of(result.pixels.begin(), result.pixels.end(), [](float v) { return std::isnan(v); }));
        }
    }
}

}  // namespace
