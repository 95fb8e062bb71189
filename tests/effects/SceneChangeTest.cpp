// シーンチェンジ: its transitions between two flat-coloured images at the start, the middle and the end,
// and the effect in a scene through the video worker: the before image is the layers above at the frame
// before the object, the progress runs over the object, and a wipe index the list lacks changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DrawingFixture.h"
#include "edit/Object.h"
#include "effects/FixedMovement.h"
#include "effects/RadialMean.h"
#include "effects/SceneChange.h"
#include "effects/ScriptEffectKinds.h"
#include "media/Direct3DService.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/resource/ResourceService.h"
#include "render/PreInputBuffer.h"
#include "render/RenderVideoWorker.h"
#include "support/LogCapture.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace {

using DrawTest::Image;
using DrawTest::Px;
using DrawTest::uniform;
using Effect::SceneChange;

const Px kBefore = {0.8f, 0.2f, 0.1f, 1};
const Px kAfter = {0.1f, 0.3f, 0.9f, 1};

Px mix(const Px& a, const Px& b, float k) {
    return {a[0] * (1 - k) + b[0] * k, a[1] * (1 - k) + b[1] * k, a[2] * (1 - k) + b[2] * k, a[3] * (1 - k) + b[3] * k};
}

bool near(const float* p, const Px& q, float tolerance = 2e-3f) {
    for (int i = 0; i < 4; ++i)
        if (std::fabs(p[i] - q[i]) > tolerance) return false;
    return true;
}

// Pixels equal to the colour, out of all.
float share(const Image& image, const Px& colour) {
    int count = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) count += near(image.at(x, y), colour) ? 1 : 0;
    return static_cast<float>(count) / static_cast<float>(image.width * image.height);
}

class SceneChangeTest : public DrawTest::Drawing {
protected:
    static constexpr std::uint32_t kSide = 16;

    struct Run {
        std::size_t row;
        float t;
        bool vertical = false;
        bool invert = false;
        std::int32_t angle = 0;
        std::int32_t divisions = 4;
        const Image* before = nullptr;  // the before image; a flat kBefore when null
    };

    // The row's kernel on a frame holding the after colour, with the before colour as the before image.
    Image transition(const Run& r) {
        auto effect = std::dynamic_pointer_cast<SceneChange>(make(SceneChange::registryName));
        EXPECT_NE(effect, nullptr);
        if (!effect) return Image();
        Media::RenderBuffer frame;
        frame.createTexture2D(kSide, kSide);
        Media::Direct3DService::Get().context->clearRenderTargetView(frame.createRenderTargetView(), kAfter.data());
        std::unique_ptr<Media::ResourceBuffer> before =
            MediaTest::makeBuffer(r.before ? *r.before : uniform(kSide, kSide, kBefore));
        SceneChange::SceneChangeParams p;
        p.effect = effect.get();
        p.resource = effect->sharedResource();
        p.before = before.get();
        p.frame = &frame;
        p.t = r.t;
        p.angle = r.angle;
        p.divisions = r.divisions;
        p.vertical = r.vertical ? 1 : 0;
        p.invert = r.invert ? 1 : 0;
        p.keepAspect = 1;
        const SceneChange::Kernel kernel = SceneChange::transitions()[r.row].kernel;
        EXPECT_NE(kernel, nullptr);
        if (kernel) kernel(p);
        return DrawTest::readBack(frame);
    }

    static std::size_t row(const wchar_t* name) {
        const auto rows = SceneChange::transitions();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (std::wstring(rows[i].name) == name) return i;
        ADD_FAILURE() << System::wideToUtf8(name);
        return 0;
    }
};

TEST_F(SceneChangeTest, EveryTransitionStartsWithTheBeforeImageAndEndsWithTheAfterImage) {
    for (std::size_t i = 0; i < SceneChange::transitions().size(); ++i) {
        EXPECT_NE(SceneChange::transitions()[i].kernel, nullptr) << i;
        if (!SceneChange::transitions()[i].kernel) continue;
        for (const bool invert : {false, true}) {
            SCOPED_TRACE(System::wideToUtf8(SceneChange::transitions()[i].name) + (invert ? " inverted" : ""));
            EXPECT_NEAR(share(transition({.row = i, .t = 0, .invert = invert}), kBefore), 1, 1e-6f);
            EXPECT_NEAR(share(transition({.row = i, .t = 1, .invert = invert}), kAfter), 1, 1e-6f);
        }
    }
}

TEST_F(SceneChangeTest, HalfWayEachTransitionShowsItsOwnMix) {
    // Fades: an even mix, or the colour between.
    EXPECT_NEAR(share(transition({.row = row(L"クロスフェード"), .t = 0.5f}), mix(kBefore, kAfter, 0.5f)), 1, 1e-6f);
    EXPECT_NEAR(share(transition({.row = row(L"暗転"), .t = 0.5f}), {0, 0, 0, 1}), 1, 1e-6f);
    EXPECT_NEAR(share(transition({.row = row(L"ホワイトアウト"), .t = 0.5f}), {1, 1, 1, 1}), 1, 1e-6f);
    EXPECT_NEAR(share(transition({.row = row(L"暗転"), .t = 0.25f}), mix(kBefore, {0, 0, 0, 1}, 0.5f)), 1, 1e-6f);
    // The fade mixes coverage too: a half-transparent before image fades into the opaque after image.
    const Px halfCovered = {0.4f, 0.1f, 0.05f, 0.5f};
    const Image translucent = uniform(kSide, kSide, halfCovered);
    EXPECT_NEAR(share(transition({.row = row(L"クロスフェード"), .t = 0.25f, .before = &translucent}),
                      mix(halfCovered, kAfter, 0.25f)),
                1, 1e-6f);
    // The blur is strongest here and has switched to the after image, which a flat colour keeps.
    EXPECT_NEAR(share(transition({.row = row(L"ぼかし"), .t = 0.5f}), kAfter), 1, 1e-6f);
    EXPECT_NEAR(share(transition({.row = row(L"放射ブラー"), .t = 0.5f}), kAfter), 1, 1e-6f);
    EXPECT_NEAR(share(transition({.row = row(L"放射ブラー"), .t = 0.25f}), kBefore), 1, 1e-6f);
    // Half a turn is edge-on: neither image shows.
    EXPECT_NEAR(share(transition({.row = row(L"回転"), .t = 0.5f}), {0, 0, 0, 0}), 1, 1e-6f);

    // Push: half of each image side by side, before on the left, nothing overlapping.
    const Image pushed = transition({.row = row(L"押し出し"), .t = 0.5f});
    for (std::uint32_t x = 0; x < kSide; ++x) EXPECT_TRUE(near(pushed.at(x, 3), x < 8 ? kBefore : kAfter)) << x;
    // A quarter of the way the after image shows four columns, at the right, or inverted at the left.
    const Image pushedRight = transition({.row = row(L"押し出し"), .t = 0.25f});
    const Image pushedLeft = transition({.row = row(L"押し出し"), .t = 0.25f, .invert = true});
    for (std::uint32_t x = 0; x < kSide; ++x) {
        EXPECT_TRUE(near(pushedRight.at(x, 3), x < 12 ? kBefore : kAfter)) << x;
        EXPECT_TRUE(near(pushedLeft.at(x, 3), x < 4 ? kAfter : kBefore)) << x;
    }

    // Slide at 0 degrees moves the before image out to the left; inverted the after image comes in.
    const Image out = transition({.row = row(L"スライド"), .t = 0.5f});
    const Image in = transition({.row = row(L"スライド"), .t = 0.5f, .invert = true});
    for (std::uint32_t x = 0; x < kSide; ++x) {
        EXPECT_TRUE(near(out.at(x, 3), x < 8 ? kBefore : kAfter)) << x;
        EXPECT_TRUE(near(in.at(x, 3), x < 8 ? kAfter : kBefore)) << x;
    }
    // At 45 degrees on a square frame it moves to the corner.
    const Image diagonal = transition({.row = row(L"スライド"), .t = 0.5f, .angle = 45});
    EXPECT_TRUE(near(diagonal.at(3, 3), kBefore));
    EXPECT_TRUE(near(diagonal.at(12, 3), kAfter));
    EXPECT_TRUE(near(diagonal.at(3, 12), kAfter));

    // A quarter and three quarters of the way, the after image covers that share of the frame whether
    // the before image moves out or, inverted, the after image moves in.
    for (const wchar_t* name : {L"スライス", L"スライド"})
        for (const bool invert : {false, true})
            for (const float t : {0.25f, 0.75f}) {
                SCOPED_TRACE(System::wideToUtf8(name) + (invert ? " inverted at " : " at ") + std::to_string(t));
                const Image moved = transition({.row = row(name), .t = t, .invert = invert});
                EXPECT_NEAR(share(moved, kAfter), t, 1e-6f);
                EXPECT_NEAR(share(moved, kBefore), 1 - t, 1e-6f);
            }

    // Slices: every row keeps half of the before image, alternate stripes moving opposite ways.
    const Image sliced = transition({.row = row(L"スライス"), .t = 0.5f});
    EXPECT_NEAR(share(sliced, kBefore), 0.5f, 1e-6f);
    EXPECT_TRUE(near(sliced.at(0, 0), kBefore) != near(sliced.at(0, 4), kBefore));

    // Swap and the turns: the image in front covers the middle, the before image until half way and the
    // after image from there, whichever way they turn or move apart.
    for (const wchar_t* name : {L"スワップ", L"回転", L"キューブ回転"})
        for (const bool vertical : {false, true})
            for (const bool invert : {false, true})
                for (const auto& [t, nearer] : {std::pair{0.25f, kBefore}, std::pair{0.75f, kAfter}}) {
                    SCOPED_TRACE(System::wideToUtf8(name) + " at " + std::to_string(t) + (vertical ? " vertical" : "") +
                                 (invert ? " inverted" : ""));
                    const Image turned = transition({.row = row(name), .t = t, .vertical = vertical, .invert = invert});
                    EXPECT_TRUE(near(turned.at(8, 8), nearer));
                }

    // Shrinking: the before image, a third of its size and three quarters opaque, over the after image.
    const Image shrunk = transition({.row = row(L"縮小回転"), .t = 0.5f});
    EXPECT_TRUE(near(shrunk.at(8, 8), mix(kAfter, kBefore, 0.75f), 5e-3f));
    EXPECT_TRUE(near(shrunk.at(0, 0), kAfter));
}

// 放射ブラー streaks the before image towards the frame's centre with a range that grows to 80 % at the
// middle: an off-centre bright square at a quarter (40 %) and an eighth (20 %) of the way, against the
// sample-by-sample radial mean (16 × 16 kept: N = max(trunc(hypot(5, 5)), 10) = 10 samples).
TEST_F(SceneChangeTest, TheRadialBlurStreaksTheBeforeImageTowardsTheCentre) {
    const Image square = DrawTest::picture(kSide, kSide, [](std::uint32_t x, std::uint32_t y) {
        return x >= 2 && x < 6 && y >= 3 && y < 6 ? Px{1, 0.6f, 0.2f, 1} : Px{0, 0, 0, 0};
    });
    // One sample may fall on the other side of a texel edge where the GPU rounds a product differently.
    const GpuTest::Tolerance onePath = GpuTest::Tolerance::absolute(1.05f / 10, 0.01f);
    for (const auto& [t, range] : {std::pair{0.25f, 40.0f}, std::pair{0.125f, 20.0f}}) {
        SCOPED_TRACE(range);
        const Image out = transition({.row = row(L"放射ブラー"), .t = t, .before = &square});
        EXPECT_TRUE(
            GpuTest::imagesMatch(out, RadialTest::radialMean(square, kSide, kSide, 0, 0, range, 0, 0, 10), onePath));
        // The streak runs from the square outwards to the corner, none of it on the far side of the centre.
        EXPECT_GT(out.at(1, 2)[3], 0.0f);
        EXPECT_EQ(out.at(12, 12)[3], 0.0f);
    }
}

// ぼかし blurs the before image until half way, by a range that grows with the progress: a before image
// split into two colours keeps its sharp edge at the start, and a quarter of the way (200 pixels on a
// 16-pixel frame whose edges repeat outwards) is one even mix of both colours.
TEST_F(SceneChangeTest, TheBlurSoftensTheBeforeImageMoreAsItNearsTheMiddle) {
    const Px left = {1, 0, 0, 1}, right = {0, 0, 1, 1};
    const Image split =
        DrawTest::picture(kSide, kSide, [&](std::uint32_t x, std::uint32_t) { return x < kSide / 2 ? left : right; });
    const Image start = transition({.row = row(L"ぼかし"), .t = 0, .before = &split});
    EXPECT_TRUE(near(start.at(7, 5), left));
    EXPECT_TRUE(near(start.at(8, 5), right));
    const Image early = transition({.row = row(L"ぼかし"), .t = 0.01f, .before = &split});
    const Image quarter = transition({.row = row(L"ぼかし"), .t = 0.25f, .before = &split});
    const Px even = mix(left, right, 0.5f);
    // Eight pixels of range soften the edge without reaching the frame's sides.
    EXPECT_FALSE(near(early.at(7, 5), left, 0.02f));
    EXPECT_TRUE(near(early.at(0, 5), left, 0.02f));
    for (std::uint32_t x = 0; x < kSide; ++x) EXPECT_TRUE(near(quarter.at(x, 5), even, 0.1f)) << x;
}

TEST_F(SceneChangeTest, RandomLinesChangeWholeLines) {
    const std::vector<float> thresholds = Resource::randomTextureValues();
    for (const float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.8f}) {
        SCOPED_TRACE(t);
        const Image lines = transition({.row = row(L"ランダムライン"), .t = t});
        // Four stripes of four rows: every row of a stripe is one colour from end to end.
        for (std::uint32_t y = 0; y < kSide; ++y) {
            const bool before = near(lines.at(0, y), kBefore);
            EXPECT_TRUE(before || near(lines.at(0, y), kAfter)) << y;
            for (std::uint32_t x = 0; x < kSide; ++x) EXPECT_EQ(near(lines.at(x, y), kBefore), before);
            EXPECT_EQ(near(lines.at(0, y & ~3u), kBefore), before) << y;
            // Line k takes threshold k of the render resources' random texture: below t it shows the after image.
            EXPECT_EQ(before, !(thresholds[y / 4] < t)) << y;
        }
    }
}

// 縦方向 turns the moving transitions onto the other axis: what moved across now moves up or down, and the
// random lines become columns.
TEST_F(SceneChangeTest, VerticalTransitionsMoveAlongTheColumns) {
    // Push: the before image moves down, the after image comes in from the top.
    const Image pushed = transition({.row = row(L"押し出し"), .t = 0.5f, .vertical = true});
    for (std::uint32_t y = 0; y < kSide; ++y) EXPECT_TRUE(near(pushed.at(3, y), y < 8 ? kAfter : kBefore)) << y;

    // Slices: every column keeps half of the before image, alternate stripes of columns moving opposite ways.
    const Image sliced = transition({.row = row(L"スライス"), .t = 0.5f, .vertical = true});
    EXPECT_NEAR(share(sliced, kBefore), 0.5f, 1e-6f);
    for (std::uint32_t y = 0; y < kSide; ++y) {
        EXPECT_TRUE(near(sliced.at(0, y), y < 8 ? kAfter : kBefore)) << y;
        EXPECT_TRUE(near(sliced.at(4, y), y < 8 ? kBefore : kAfter)) << y;
    }

    // Random lines: four stripes of four columns, each one colour from top to bottom.
    const std::vector<float> thresholds = Resource::randomTextureValues();
    for (const float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.8f}) {
        SCOPED_TRACE(t);
        const Image lines = transition({.row = row(L"ランダムライン"), .t = t, .vertical = true});
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const bool before = near(lines.at(x, 0), kBefore);
            EXPECT_TRUE(before || near(lines.at(x, 0), kAfter)) << x;
            for (std::uint32_t y = 0; y < kSide; ++y) EXPECT_EQ(near(lines.at(x, y), kBefore), before);
            EXPECT_EQ(near(lines.at(x & ~3u, 0), kBefore), before) << x;
            EXPECT_EQ(before, !(thresholds[x / 4] < t)) << x;
        }
    }
}

// The effect in a scene: layer 0 shows one colour up to frame 9 and another from frame 10; the scene
// change on layer 1 runs from frame 10 to frame 20.
class SceneChangeRenderTest : public DrawTest::Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        addPicture(0, 0, 9, kBefore);
        addPicture(0, 10, 99, kAfter);
        auto control = scene().createEmptyObject(1, 10, 20);
        effect = std::dynamic_pointer_cast<SceneChange>(make(SceneChange::registryName));
        ASSERT_NE(effect, nullptr);
        control->effects.push_back(effect);
        refreshLanes();
    }
    void addPicture(std::int32_t layer, std::int32_t start, std::int32_t end, const Px& colour) {
        auto object = scene().createEmptyObject(layer, start, end);
        auto input = std::make_shared<DrawTest::PictureInput>(uniform(kWidth, kHeight, colour));
        inputs.push_back(input);
        object->effects.push_back(input);
        object->effects.push_back(make(L"標準描画"));
    }
    std::shared_ptr<SceneChange> effect;
};

TEST_F(SceneChangeRenderTest, TheProgressRunsOverTheObjectFromTheFrameBeforeIt) {
    EXPECT_NEAR(share(renderFrame(10), kBefore), 1, 1e-6f);
    EXPECT_NEAR(share(renderFrame(15), mix(kBefore, kAfter, 0.5f)), 1, 1e-6f);
    EXPECT_NEAR(share(renderFrame(20), kAfter), 1, 1e-6f);
}

// The effect's items reach the transition: through the scene, every row with 縦方向 and 反転 either way, 分割数 3
// and 角度 30, draws what the row's kernel draws with those options; two of them checked by their pixels too.
TEST_F(SceneChangeRenderTest, EachTransitionDrawsWithTheItemsOfTheEffect) {
    const auto kernelImage = [&](std::size_t row, float t, bool vertical, bool invert) {
        Media::RenderBuffer frame;
        frame.createTexture2D(kWidth, kHeight);
        Media::Direct3DService::Get().context->clearRenderTargetView(frame.createRenderTargetView(), kAfter.data());
        std::unique_ptr<Media::ResourceBuffer> before = MediaTest::makeBuffer(uniform(kWidth, kHeight, kBefore));
        SceneChange::SceneChangeParams p;
        p.effect = effect.get();
        p.resource = effect->sharedResource();
        p.before = before.get();
        p.frame = &frame;
        p.t = t;
        p.angle = 30;
        p.divisions = 3;
        p.vertical = vertical ? 1 : 0;
        p.invert = invert ? 1 : 0;
        p.keepAspect = 1;
        SceneChange::transitions()[row].kernel(p);
        return DrawTest::readBack(frame);
    };
    effect->divisions.setValue(3, 0);
    effect->angle.setValue(30, 0);
    for (std::size_t row = 0; row < SceneChange::transitions().size(); ++row)
        for (const bool vertical : {false, true})
            for (const bool invert : {false, true}) {
                SCOPED_TRACE(System::wideToUtf8(SceneChange::transitions()[row].name) + (vertical ? " vertical" : "") +
                             (invert ? " inverted" : ""));
                effect->type.value = static_cast<std::int32_t>(row);
                effect->vertical.value = vertical;
                effect->invert.value = invert;
                // Frame 13 of the object running from 10 to 20: three tenths of the way.
                const Image shown = renderFrame(13);
                EXPECT_TRUE(
                    GpuTest::imagesMatch(shown, kernelImage(row, 0.3f, vertical, invert), GpuTest::kHalfAbsolute));
            }

    // 押し出し upwards, inverted: half way the before image has gone up by half and the after image follows.
    effect->type.value = 6;
    ASSERT_EQ(std::wstring(SceneChange::transitions()[6].name), L"押し出し");
    effect->vertical.value = true;
    effect->invert.value = true;
    const Image pushed = renderFrame(15);
    for (std::uint32_t y = 0; y < kHeight; ++y) EXPECT_TRUE(near(pushed.at(5, y), y < 18 ? kBefore : kAfter)) << y;
    // スライス in two columns moved up and down by half the frame's width: only the ends of the columns keep
    // the before image, the bottom of the left one and the top of the right one.
    effect->type.value = 3;
    ASSERT_EQ(std::wstring(SceneChange::transitions()[3].name), L"スライス");
    effect->invert.value = false;
    effect->divisions.setValue(2, 0);
    const Image sliced = renderFrame(15);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        EXPECT_TRUE(near(sliced.at(10, y), y >= 32 ? kBefore : kAfter)) << y;
        EXPECT_TRUE(near(sliced.at(50, y), y < 4 ? kBefore : kAfter)) << y;
    }
}

// The before image holds the layers above the scene change only: an object below it, on the right quarter,
// is drawn over the finished transition but does not slide out with the before image.
TEST_F(SceneChangeRenderTest, TheBeforeImageLeavesOutTheLayersBelow) {
    const Px marker = {1, 1, 0, 1};
    auto below = scene().createEmptyObject(2, 0, 99);
    auto input = std::make_shared<DrawTest::PictureInput>(
        DrawTest::picture(kWidth, kHeight, [&](std::uint32_t x, std::uint32_t) {
            return x >= 48 ? marker : Px{0, 0, 0, 0};
        }));
    inputs.push_back(input);
    below->effects.push_back(input);
    below->effects.push_back(make(L"標準描画"));
    refreshLanes();
    effect->type.value = 5;
    ASSERT_EQ(std::wstring(SceneChange::transitions()[5].name), L"スライド");
    // Half way the before image has slid half out to the left.
    const Image slid = renderFrame(15);
    for (std::uint32_t x = 0; x < kWidth; ++x) {
        const Px& expected = x < 32 ? kBefore : x < 48 ? kAfter : marker;
        EXPECT_TRUE(near(slid.at(x, 10), expected)) << x;
    }
}

TEST_F(SceneChangeRenderTest, AWipeTheListLacksLeavesTheFrame) {
    effect->type.value = SceneChange::kFirstWipe + static_cast<std::int32_t>(resources->transitions.size());
    {
        ::Test::LogCapture log;
        EXPECT_NEAR(share(renderFrame(15), kAfter), 1, 1e-6f);
        const auto warnings = log.ofType("WARN");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].place, "Effect::SceneChange::wipe");
        EXPECT_EQ(warnings[0].message, "no scene change mask");
    }
    // ワイプ(横) half way: half of the frame still shows the before image.
    effect->type.value = SceneChange::kFirstWipe + resources->transitions.find(L"ワイプ(横)");
    effect->blur.setValue(0, 0);
    const Image wiped = renderFrame(15);
    EXPECT_NEAR(share(wiped, kBefore), 0.5f, 0.05f);
    EXPECT_NEAR(share(wiped, kBefore) + share(wiped, kAfter), 1, 0.05f);
}

// Either way a wipe runs from the before image at the object's first frame to the after image at its last,
// the after image covering the share of the frame the progress has reached; inverted, its mask runs
// backwards and the images swap their sides of it, so the after image comes in from the other side.
TEST_F(SceneChangeRenderTest, AnInvertedWipeAlsoRunsFromTheBeforeImageToTheAfterImage) {
    effect->type.value = SceneChange::kFirstWipe + resources->transitions.find(L"ワイプ(横)");
    effect->blur.setValue(0, 0);
    Image quarter[2];
    for (const bool invert : {false, true}) {
        effect->invert.value = invert;
        for (const auto& [frame, t] :
             {std::pair{10, 0.0f}, std::pair{12, 0.2f}, std::pair{15, 0.5f}, std::pair{20, 1.0f}}) {
            SCOPED_TRACE(std::to_string(frame) + (invert ? " inverted" : ""));
            const Image wiped = renderFrame(frame);
            EXPECT_NEAR(share(wiped, kAfter), t, 0.05f);
            EXPECT_NEAR(share(wiped, kBefore) + share(wiped, kAfter), 1, 0.05f);
            if (frame == 12) quarter[invert ? 1 : 0] = wiped;
        }
    }
    std::uint32_t differing = 0;
    for (std::uint32_t x = 0; x < kWidth; ++x)
        differing += near(quarter[0].at(x, kHeight / 2), kAfter) != near(quarter[1].at(x, kHeight / 2), kAfter) ? 1 : 0;
    EXPECT_GT(differing, kWidth / 4) << "the after image enters from the other side";
}

// A script may move the wipe's blur anywhere: no number and far below zero soften as 0, far above the
// range as the most a count is held at (a wrapping conversion turned -1e12 into a blur of hundreds of
// millions of pixels and 1e12 into a negative one), and an infinite one as the row's largest.
TEST_F(SceneChangeRenderTest, AWipeBlurFarPastTheRangeActsAsTheNearestSoundOne) {
    effect->type.value = SceneChange::kFirstWipe + resources->transitions.find(L"ワイプ(横)");
    struct Case {
        double moved, reference;
    };
    for (const Case& c : {Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{-1.0e12, 0}, Case{1.0e12, 16777216.0},
                          Case{std::numeric_limits<double>::infinity(), 100}}) {
        SCOPED_TRACE(c.moved);
        const FilterTest::FixedMovement script(c.moved), reference(c.reference);
        effect->blur.assignMovement(reference);
        const Image expected = renderFrame(15);
        effect->blur.assignMovement(script);
        EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(15), expected, GpuTest::kHalfAbsolute));
    }
}

// A script may move スライド's angle anywhere: one that is no number or infinite slides as 0 does, and one
// of many turns slides the way its angle modulo a turn points (held at a count, it slid another way).
TEST_F(SceneChangeRenderTest, ASlideAngleFarPastTheRangeSlidesTheWayItPoints) {
    effect->type.value = 5;
    ASSERT_EQ(std::wstring(SceneChange::transitions()[5].name), L"スライド");
    struct Case {
        double moved, reference;
    };
    const double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{kNaN, 0}, Case{kInf, 0}, Case{360.0 * 1e12 + 90, 90}, Case{-360.0 * 1e9 - 90, 270}}) {
        SCOPED_TRACE(c.moved);
        const FilterTest::FixedMovement script(c.moved), reference(c.reference);
        effect->angle.assignMovement(reference);
        const Image expected = renderFrame(15);
        EXPECT_NEAR(share(expected, kBefore), 0.5f, 0.1f) << "half way the before image has slid half out";
        effect->angle.assignMovement(script);
        EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(15), expected, GpuTest::kHalfAbsolute));
    }
}

// The transitions that move pixels, on frames of other shapes than a square and with images whose every
// pixel differs, against where each pixel has to come from: the slices' stripes of rows and columns (the
// count held to half the rows), the random lines' thresholds past the random texture's first row (more
// than 256 lines), the slide's two cases of angle, and the push's halves on frames of odd sizes.
TEST_F(SceneChangeTest, TheMovingTransitionsTakeEachPixelFromWhereItsLineAndOffsetPoint) {
    struct Case {
        const wchar_t* name;
        std::uint32_t w, h;
        float t;
        bool vertical, invert;
        std::int32_t angle, divisions;
    };
    const std::vector<Case> cases = {
        {L"スライス", 24, 10, 0.3f, false, false, 0, 3},
        {L"スライス", 24, 10, 0.3f, true, false, 0, 3},
        {L"スライス", 24, 10, 0.3f, false, true, 0, 100},
        {L"スライス", 24, 10, 0.6f, true, true, 0, 0},
        {L"スライス", 10, 24, 0.45f, true, false, 0, 2},
        {L"ランダムライン", 24, 10, 0.5f, false, false, 0, 3},
        {L"ランダムライン", 24, 10, 0.5f, true, false, 0, 100},
        {L"ランダムライン", 8, 1024, 0.5f, false, false, 0, 600},
        {L"ランダムライン", 1024, 8, 0.5f, true, false, 0, 600},
        {L"スライド", 24, 10, 0.3f, false, false, 30, 0},
        {L"スライド", 24, 10, 0.3f, false, true, 200, 0},
        {L"スライド", 10, 24, 0.7f, false, false, 100, 0},
        {L"スライド", 24, 10, 0.5f, false, false, 270, 0},
        {L"押し出し", 24, 10, 0.3f, false, false, 0, 0},
        {L"押し出し", 24, 10, 0.3f, true, true, 0, 0},
        {L"押し出し", 25, 11, 0.5f, true, false, 0, 0},
    };
    const std::vector<float> thresholds = Resource::randomTextureValues();
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.name) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + " at " +
                     std::to_string(c.t) + (c.vertical ? " vertical" : "") + (c.invert ? " inverted" : "") + " angle " +
                     std::to_string(c.angle) + " divisions " + std::to_string(c.divisions));
        const int w = static_cast<int>(c.w), h = static_cast<int>(c.h);
        const auto beforeAt = [&](int x, int y) { return Px{float(x) / float(w), float(y) / float(h), 0.25f, 1}; };
        const auto afterAt = [&](int x, int y) { return Px{0.5f, float(x) / float(w), float(y) / float(h), 1}; };
        const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
        auto effect = std::dynamic_pointer_cast<SceneChange>(make(SceneChange::registryName));
        ASSERT_NE(effect, nullptr);
        Media::RenderBuffer frame;
        frame.createTexture2D(c.w, c.h);
        std::unique_ptr<Media::ResourceBuffer> after = MediaTest::makeBuffer(
            DrawTest::picture(c.w, c.h, [&](std::uint32_t x, std::uint32_t y) { return afterAt(int(x), int(y)); }));
        Shader::BuiltinShaderList::current()->pixelShader(2).drawToRenderBlendFactor(
            frame, *after, Media::Direct3DService::Get().blendStates->get(4), nullptr);
        std::unique_ptr<Media::ResourceBuffer> before = MediaTest::makeBuffer(
            DrawTest::picture(c.w, c.h, [&](std::uint32_t x, std::uint32_t y) { return beforeAt(int(x), int(y)); }));
        SceneChange::SceneChangeParams p;
        p.effect = effect.get();
        p.resource = effect->sharedResource();
        p.before = before.get();
        p.frame = &frame;
        p.t = c.t;
        p.angle = c.angle;
        p.divisions = c.divisions;
        p.vertical = c.vertical ? 1 : 0;
        p.invert = c.invert ? 1 : 0;
        p.keepAspect = 1;
        SceneChange::transitions()[row(c.name)].kernel(p);
        const Image out = DrawTest::readBack(frame);

        const std::wstring name = c.name;
        const float k = c.invert ? 1 - c.t : c.t;
        const int lines = h / 2 >= c.divisions ? std::max(c.divisions, 1) : h / 2;
        // Without 反転 the before image moves over the after image; with it the after image over the before.
        const auto moved = [&](int x, int y, int sx, int sy) {
            if (c.invert) return inside(sx, sy) ? afterAt(sx, sy) : beforeAt(x, y);
            return inside(sx, sy) ? beforeAt(sx, sy) : afterAt(x, y);
        };
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Px expected{};
                if (name == L"スライス") {
                    const int shift = static_cast<int>(float(w) * k);
                    const int sx = x + (c.vertical ? 0 : shift) * (2 * ((y * lines / h) % 2) - 1);
                    const int sy = y + (c.vertical ? shift : 0) * (2 * ((std::max(sx, 0) * lines / w) % 2) - 1);
                    expected = moved(x, y, sx, sy);
                } else if (name == L"ランダムライン") {
                    const int line = c.vertical ? x * lines / w : y * lines / h;
                    expected = thresholds[static_cast<std::size_t>(line)] < c.t ? afterAt(x, y) : beforeAt(x, y);
                } else if (name == L"スライド") {
                    const double a = c.angle * 3.14159265358979323846 / 180, cs = std::cos(a), sn = std::sin(a);
                    double dx, dy;
                    if (std::fabs(h * cs) > std::fabs(w * sn)) {
                        dx = cs <= 0 ? -w : w;
                        dy = w * sn / std::fabs(cs);
                    } else {
                        dx = h * cs / std::fabs(sn);
                        dy = sn <= 0 ? -h : h;
                    }
                    expected = moved(x, y, x + int(std::lround(dx * k)), y + int(std::lround(dy * k)));
                } else {
                    const double dx = (c.vertical ? 0 : w) * (c.invert ? -1 : 1);
                    const double dy = (c.vertical ? -h : 0) * (c.invert ? -1 : 1);
                    const int bx = x + int(std::lround(dx * c.t)), by = y + int(std::lround(dy * c.t));
                    const int ax = x + int(std::lround(dx * (c.t - 1))), ay = y + int(std::lround(dy * (c.t - 1)));
                    expected = inside(ax, ay) ? afterAt(ax, ay) : inside(bx, by) ? beforeAt(bx, by) : Px{0, 0, 0, 0};
                }
                if (!near(out.at(x, y), expected, 3e-3f) && wrong++ < 4) ADD_FAILURE() << "at " << x << ", " << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SceneChangeTest, AHandEditedKindTheListLacksKeepsTheKindAndIsLogged) {
    auto effect = std::dynamic_pointer_cast<SceneChange>(make(SceneChange::registryName));
    ASSERT_NE(effect, nullptr);
    const std::string third = System::wideToUtf8(SceneChange::typeList()->nameOf(2));
    struct Case {
        std::string value;
        std::int32_t kind;
        std::size_t warnings;
    };
    for (const Case& c : {Case{third, 2, 0}, Case{"5", 2, 1}, Case{"存在しない種類", 2, 1}}) {
        ::Test::LogCapture log;
        System::IniFile document;
        document.loadMemory("[effect]\r\neffect.name=シーンチェンジ\r\n種類=" + c.value + "\r\n");
        effect->loadIniSectionParameter(document.getSection("effect"));
        EXPECT_EQ(effect->type.value, c.kind) << c.value;
        const auto warnings = log.ofType("WARN");
        ASSERT_EQ(warnings.size(), c.warnings) << c.value;
        if (c.warnings) {
            EXPECT_NE(warnings[0].message.find("unknown option [" + c.value + "] of item [種類]"), std::string::npos)
                << warnings[0].message;
        }
    }
}

// Some other kind of pre-input image.
struct OtherBuffer : Render::PreInputBuffer {};

TEST_F(SceneChangeTest, WithoutAUsableBeforeImageOrKernelTheFrameStays) {
    auto effect = std::dynamic_pointer_cast<SceneChange>(make(SceneChange::registryName));
    ASSERT_NE(effect, nullptr);
    Media::RenderBuffer frame;
    frame.createTexture2D(kSide, kSide);
    Media::Direct3DService::Get().context->clearRenderTargetView(frame.createRenderTargetView(), kAfter.data());
    std::shared_ptr<Render::RenderVideoWorker::RenderingBuffer> before =
        Render::RenderVideoWorker::makeRenderingBuffer();
    before->createTexture2D(kSide, kSide);
    Media::Direct3DService::Get().context->clearRenderTargetView(before->createRenderTargetView(), kBefore.data());

    struct Case {
        const char* name;
        std::shared_ptr<Render::PreInputBuffer> preInput;
        std::int32_t type;
        Px expected;
        const char* warning;  // the logged message, if any
    };
    const std::vector<Case> cases = {
        {"no before buffer", nullptr, 0, kAfter, "no before frame buffer"},
        {"another kind of buffer", std::make_shared<OtherBuffer>(), 0, kAfter, "invalid before frame buffer"},
        {"a type before the first row", before, -1, kAfter, "no scene change func"},
        {"放射ブラー at the first frame", before, 11, kBefore, nullptr},
        {"a cross-fade at the first frame", before, 0, kBefore, nullptr},
    };
    // The script scene change checks its before image the same way, before any script runs.
    Effect::SceneChangeScript script;
    const std::shared_ptr<Edit::Object> holder = scene().createEmptyObject(5, 0, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Media::Direct3DService::Get().context->clearRenderTargetView(frame.createRenderTargetView(), kAfter.data());
        effect->type.value = c.type;
        Render::RenderSection section;
        section.scene = &scene();
        section.object.firstFrame = 10;
        section.object.lastFrame = 20;
        section.time = 10;
        section.view.target = &frame;
        section.preInputBuffer = c.preInput;
        // A transition draws in plain screen space, whatever camera or group the object was under.
        section.view.setCameraObject(holder);
        section.view.setGroupObject(holder);
        {
            ::Test::LogCapture log;
            effect->controlVideo(section);
            EXPECT_FALSE(section.view.cameraObject());
            EXPECT_FALSE(section.view.groupObject());
            EXPECT_NEAR(share(DrawTest::readBack(frame), c.expected), 1, 1e-6f);
            const auto warnings = log.ofType("WARN");
            ASSERT_EQ(warnings.size(), c.warning ? 1u : 0u);
            if (c.warning) {
                EXPECT_EQ(warnings[0].place, "Effect::SceneChange::controlVideo");
                EXPECT_EQ(warnings[0].message, c.warning);
            }
        }
        if (c.preInput == before) continue;
        section.view.setCameraObject(holder);
        section.view.setGroupObject(holder);
        ::Test::LogCapture log;
        script.controlVideo(section);
        EXPECT_FALSE(section.view.cameraObject());
        EXPECT_FALSE(section.view.groupObject());
        EXPECT_NEAR(share(DrawTest::readBack(frame), kAfter), 1, 1e-6f);
        const auto warnings = log.ofType("WARN");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].place, "Effect::SceneChangeScript::controlVideo");
        EXPECT_EQ(warnings[0].message, c.warning);
    }
}

TEST(SceneChangeProgressTest, ZeroAtTheFirstFrameAndOneAtTheLast) {
    EXPECT_FLOAT_EQ(SceneChange::progressAt(10, 10, 20), 0);
    EXPECT_FLOAT_EQ(SceneChange::progressAt(15, 10, 20), 0.5f);
    EXPECT_FLOAT_EQ(SceneChange::progressAt(20, 10, 20), 1);
    // A one-frame object still divides by one; times outside the object are clamped.
    EXPECT_FLOAT_EQ(SceneChange::progressAt(10, 10, 10), 0);
    EXPECT_FLOAT_EQ(SceneChange::progressAt(11, 10, 10), 1);
    EXPECT_FLOAT_EQ(SceneChange::progressAt(5, 10, 20), 0);
}

}  // namespace
