// What the registered built-in filters share: one set of shaders and constants per class that every call
// fills again, and pixel counts and strengths read from items that a track-bar script may move anywhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemNumber.h"
#include "effects/ColorFilter.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "effects/ImageLoop.h"
#include "media/ResourceBuffer.h"
#include "render/ResourceCache.h"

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

// Settings a row of the table below needs besides its moved item.
void checkOn(Effect::EffectBase& effect, const wchar_t* item) {
    auto* check = dynamic_cast<Effect::EffectItemCheck*>(effect.findItem(item));
    ASSERT_NE(check, nullptr) << "no check item";
    check->value = 1;
}
void setNumber(Effect::EffectBase& effect, const wchar_t* item, double value) {
    auto* number = dynamic_cast<Effect::EffectItemNumber*>(effect.findItem(item));
    ASSERT_NE(number, nullptr) << "no number item";
    number->setValue(value, 0);
}
// An 8 × 8 white mask (or map) as the named temporary image "*mask".
void whiteMask(Effect::EffectBase& effect, const wchar_t* item, Render::RenderSection& section) {
    static Render::ResourceCache cache(1 << 20);
    if (!cache.find("mask")) {
        const Image white = ShaderTest::filledImage(8, 8, {1, 1, 1, 1});
        cache.insert("mask", std::shared_ptr<Media::ResourceBuffer>(MediaTest::makeBuffer(white)), 64);
    }
    section.resourceCache = &cache;
    auto* mask = dynamic_cast<Effect::EffectItemMaskSelect*>(effect.findItem(item));
    ASSERT_NE(mask, nullptr) << "no mask item";
    mask->setFilePath(L"*mask");
}

// A script may move a number item to no number or far past its range. Such a value acts as the nearest
// sound one (no number as 0, a count past any image as the count that image's sides allow): a conversion
// that wraps round 32 bits turned 1e12 into a negative count and -1e12 into a huge one. Each row's moved
// value gives the same image (or none) and the same placement as its reference value.
TEST(BuiltinEffectPatternTest, ScriptValuesFarPastTheRangeActAsTheNearestSoundValue) {
    using Prepare = void (*)(Effect::EffectBase&, Render::RenderSection&);
    struct Row {
        const wchar_t* effect;
        const wchar_t* item;
        double moved, reference;
        Prepare prepare = nullptr;
    };
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(), kFar = 1.0e12, kHeld = 16777216.0,
                     kSide = Media::ResourceBuffer::kMaxSize, kInf = std::numeric_limits<double>::infinity();
    const Prepare mask = [](Effect::EffectBase& e, Render::RenderSection& s) { whiteMask(e, L"マスクの種類", s); };
    const Prepare map = [](Effect::EffectBase& e, Render::RenderSection& s) {
        whiteMask(e, L"マップの種類", s);
        // A white map moves every pixel it covers by 4 to the right.
        setNumber(e, L"変形X", 4);
    };
    const Prepare keep = [](Effect::EffectBase& e, Render::RenderSection&) { checkOn(e, L"サイズ固定"); };
    // 角度 0 shifts along y alone (its sine is exactly 0), so that a far shift grows one side only.
    const Prepare upright = [](Effect::EffectBase& e, Render::RenderSection&) { setNumber(e, L"角度", 0); };
    const Prepare shaking = [](Effect::EffectBase&, Render::RenderSection& s) {
        s.object.firstFrame = 0;
        s.object.lastFrame = 30;
        s.time = 5;
    };
    const Row rows[] = {
        // The mask's side: none clears the image, one past any image covers it all.
        {L"マスク", L"サイズ", kNaN, 0, mask},
        {L"マスク", L"サイズ", -kFar, 0, mask},
        {L"マスク", L"サイズ", kFar, kSide, mask},
        {L"マスク", L"ぼかし", kNaN, 0, mask},
        {L"マスク", L"ぼかし", -kFar, 0, mask},
        {L"ディスプレイスメントマップ", L"サイズ", kNaN, 0, map},
        {L"ディスプレイスメントマップ", L"サイズ", -kFar, 0, map},
        {L"ディスプレイスメントマップ", L"サイズ", kFar, kSide, map},
        {L"ディスプレイスメントマップ", L"ぼかし", kNaN, 0, map},
        {L"ディスプレイスメントマップ", L"ぼかし", -kFar, 0, map},
        // The edge is at most half the image's smaller side.
        {L"凸エッジ", L"幅", kNaN, 0},
        {L"凸エッジ", L"幅", -kFar, 0},
        {L"凸エッジ", L"幅", kFar, 8},
        // A line width far below zero leaves no image, as one just below the image's half side does.
        {L"枠線", L"サイズ", kNaN, 0},
        {L"枠線", L"サイズ", -kFar, -kHeld},
        {L"枠線", L"X", kNaN, 0},
        {L"枠線", L"X", -kFar, -kHeld},
        // The amplitude grows the image: below zero not at all, past any image up to the largest side.
        {L"ラスター", L"横幅", kNaN, 0},
        {L"ラスター", L"横幅", -kFar, 0},
        {L"ラスター", L"横幅", kFar, kSide},
        {L"ラスター", L"高さ", kNaN, 0},
        {L"ラスター", L"高さ", -kFar, -kHeld},
        {L"発光", L"拡散", kNaN, 0},
        {L"発光", L"拡散", -kFar, 0},
        {L"発光", L"拡散", kFar, kSide, keep},
        {L"発光", L"拡散速度", kNaN, 0, keep},
        {L"発光", L"拡散速度", kFar, 1.0e6, keep},
        {L"レンズブラー", L"範囲", kNaN, 0},
        {L"レンズブラー", L"範囲", -kFar, 0},
        {L"拡散光", L"拡散", kNaN, 0},
        {L"拡散光", L"拡散", -kFar, 0},
        {L"拡散光", L"拡散", kFar, kSide, keep},
        {L"斜めクリッピング", L"ぼかし", -kFar, 0},
        {L"斜めクリッピング", L"ぼかし", kFar, kHeld},
        {L"斜めクリッピング", L"幅", kNaN, 0},
        {L"斜めクリッピング", L"幅", -kFar, -kHeld},
        {L"扇クリッピング", L"ぼかし", -kFar, 0},
        {L"扇クリッピング", L"ぼかし", kFar, kHeld},
        {L"縁取り", L"ぼかし", kNaN, 0},
        {L"縁取り", L"ぼかし", -kFar, 0},
        {L"縁取り", L"ぼかし", kFar, kHeld},
        // Copies: at least 1, at most 100.
        {L"画像ループ", L"横回数", kNaN, 1},
        {L"画像ループ", L"横回数", -kFar, 1},
        {L"画像ループ", L"横回数", kFar, 100},
        // A range that is no number blurs nothing; a centre far away is held where the sides still fit.
        {L"放射ブラー", L"範囲", kNaN, 0},
        {L"放射ブラー", L"範囲", -kFar, 0},
        {L"放射ブラー", L"範囲", kFar, 99},
        {L"放射ブラー", L"X", kNaN, 0},
        {L"放射ブラー", L"X", kFar, kHeld},
        {L"放射ブラー", L"X", -kFar, -kHeld},
        // The ring: no inner width is 0, and a ring without width shows nothing.
        {L"極座標変換", L"中心幅", kNaN, 0},
        {L"極座標変換", L"中心幅", -kFar, 0},
        {L"極座標変換", L"拡大率", kNaN, 0},
        {L"極座標変換", L"拡大率", -kFar, 0},
        // A period below 1 frame does not shake; one far past the object's length barely moves it.
        {L"振動", L"周期", kNaN, 0, shaking},
        {L"振動", L"周期", -kFar, 0, shaking},
        {L"振動", L"周期", kFar, kHeld, shaking},
        // A shift that is no number shifts nothing; an infinite one is the item's far end, and one past any
        // image grows it as one of the largest side does: only up to that side, the input centred and both
        // shifted channels off it. A turn too large for a 32-bit angle turns by its remainder of a full turn.
        {L"色ずれ", L"ずれ幅", kNaN, 0},
        {L"色ずれ", L"ずれ幅", kInf, 2000, upright},
        {L"色ずれ", L"ずれ幅", kFar, kSide, upright},
        {L"色ずれ", L"ずれ幅", -kFar, -kSide, upright},
        {L"色ずれ", L"角度", kNaN, 0},
        {L"色ずれ", L"角度", -1.0e300, std::fmod(-1.0e300, 360.0)},
    };
    const Image source = FilterTest::texturedImage(16, 16);
    struct Outcome {
        bool made = false;
        Image image;
        std::array<float, 24> view{};
    };
    auto run = [&](const Row& row, double value) {
        Outcome outcome;
        const FilterTest::FixedMovement script(value);
        std::shared_ptr<Effect::EffectBase> effect = movedEffect(row.effect, row.item, script);
        if (!effect) return outcome;
        Render::RenderSection section;
        if (row.prepare) row.prepare(*effect, section);
        std::unique_ptr<Media::ResourceBuffer> out;
        EXPECT_NO_THROW(effect->filterVideo(out, section, MediaTest::makeBuffer(source)));
        outcome.view = section.view.values;
        if (!out) return outcome;
        outcome.made = true;
        // The size first: a wrapped count grew the image to the largest one, too large to read back.
        EXPECT_LE(out->width, Media::ResourceBuffer::kMaxSize);
        EXPECT_LE(out->height, Media::ResourceBuffer::kMaxSize);
        if (std::uint64_t{out->width} * out->height <= (1u << 20)) outcome.image = MediaTest::readImage(*out);
        return outcome;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows) << " moved to " << row.moved);
        const Outcome expected = run(row, row.reference);
        const Outcome moved = run(row, row.moved);
        EXPECT_EQ(moved.made, expected.made);
        EXPECT_EQ(moved.image.width, expected.image.width);
        EXPECT_EQ(moved.image.height, expected.image.height);
        if (moved.image.width == expected.image.width && moved.image.height == expected.image.height &&
            moved.image.width > 0) {
            EXPECT_TRUE(imagesMatch(moved.image, expected.image, kHalfAbsolute));
        }
        EXPECT_EQ(moved.view, expected.view);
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
        {L"単色化", L"強さ"},     {L"グラデーション", L"強さ"},   {L"ノイズ", L"強さ"},   {L"ノイズ除去", L"強さ"},
        {L"色調補正", L"明るさ"}, {L"色調補正", L"コントラスト"}, {L"色調補正", L"色相"}, {L"色調補正", L"輝度"},
        {L"色調補正", L"彩度"},   {L"ライト", L"強さ"},           {L"色ずれ", L"強さ"},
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

// A tiling offset that a script moves to no number or infinity shifts as no offset and as the item's far
// end do, instead of filling the whole image with NaN; one far past the side shifts by its remainder, its
// fraction of a tile kept (in a float texture offset 1e12 / 16 lost it).
TEST(BuiltinEffectPatternTest, TilingOffsetsBeyondTheRangeWrapLikeTheirRemainder) {
    const Image source = FilterTest::texturedImage(16, 8);
    const auto across = [](Effect::ImageLoop& loop) { loop.columns.setValue(2, 0); };
    for (Effect::EffectItemNumber Effect::ImageLoop::*offset :
         {&Effect::ImageLoop::offsetX, &Effect::ImageLoop::offsetY}) {
        SCOPED_TRACE(offset == &Effect::ImageLoop::offsetX ? "X" : "Y");
        const double inf = std::numeric_limits<double>::infinity();
        FilterTest::expectMovedValuesActAs<Effect::ImageLoop>(source, offset,
                                                              {{std::numeric_limits<double>::quiet_NaN(), 0},
                                                               {4.0e12 + 4, 4},
                                                               {inf, 10000},
                                                               {-inf, -10000},
                                                               {-4.0e12 - 3, -3}},
                                                              across, kHalfAbsolute);
    }
}

}  // namespace
