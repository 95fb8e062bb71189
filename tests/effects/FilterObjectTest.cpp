// フィルタオブジェクト over the frame drawn by the layers above it: its filters see the whole frame in
// filter-object mode and their result replaces the frame; a chain that ends without an image, or with one
// of another size, leaves the background (with a warning); without filters the frame stays as it was.

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "DrawingFixture.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/ColorChangeFilter.h"
#include "effects/GradationFilter.h"
#include "platform/gpu/GpuTestUtil.h"
#include "render/AudioTestEffects.h"
#include "support/LogCapture.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

// A filter that hands its input to a function and passes on what the function returns. It says it may
// read the frame unless told that it reads only its input.
class ReplacingFilter : public Effect::EffectBase {
public:
    using Replace = std::function<std::unique_ptr<Media::ResourceBuffer>(std::unique_ptr<Media::ResourceBuffer>,
                                                                         Render::RenderSection&)>;
    explicit ReplacingFilter(Replace replace, bool inputOnly = false)
        : replace_(std::move(replace)), inputOnly_(inputOnly) {
        kind = kFilter;
        media = kVideo;
        subMedia = kVideo;
        name = L"テスト置換";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override {
        out = replace_(std::move(in), section);
    }
    bool readsFrameWhileFiltering() const override { return !inputOnly_; }

private:
    Replace replace_;
    bool inputOnly_;
};

// A pass-through filter that notes whether the frame still had its texture while the chain ran.
std::shared_ptr<ReplacingFilter> frameProbe(std::optional<bool>& frameKept, bool inputOnly) {
    return std::make_shared<ReplacingFilter>(
        [&frameKept](std::unique_ptr<Media::ResourceBuffer> in, Render::RenderSection& s) {
            frameKept = s.view.target && s.view.target->texture != nullptr;
            return in;
        },
        inputOnly);
}

// A pass-through filter of video and audio whose pre-input step fails.
class FailingPreInputFilter : public Effect::EffectBase {
public:
    FailingPreInputFilter() {
        kind = kFilter;
        media = kVideoAudio;
        subMedia = kVideoAudio;
        name = L"テスト失敗";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void preInputVideo(Render::RenderSection&) override { throw std::runtime_error("pre-input failed"); }
    void preInputAudio(Render::RenderSection&) override { throw std::runtime_error("pre-input failed"); }
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override {
        out = std::move(in);
    }
    void filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection&,
                     std::unique_ptr<Media::AudioBuffer>&& in) override {
        out = std::move(in);
    }
};

class FilterObjectTest : public Drawing {
protected:
    // The picture on layer 0 and a filter object with the filters on layer 1.
    std::shared_ptr<Edit::Object> build(std::vector<std::shared_ptr<Effect::EffectBase>> filters) {
        addObject(0, checker(8, 8));
        auto control = scene().createEmptyObject(1, 0, 99);
        control->effects.push_back(make(L"フィルタオブジェクト"));
        for (auto& filter : filters) control->effects.push_back(std::move(filter));
        refreshLanes();
        return control;
    }
    Image unfiltered() { return placedOver(backgroundImage(), checker(8, 8), 28, 14); }
};

TEST_F(FilterObjectTest, TheFiltersResultReplacesTheFrame) {
    std::uint32_t seenWidth = 0, seenHeight = 0;
    std::uint8_t seenMode = 0;
    const Px red = {1, 0, 0, 1};
    build({std::make_shared<ReplacingFilter>([&](std::unique_ptr<Media::ResourceBuffer> in, Render::RenderSection& s) {
        seenWidth = in->width;
        seenHeight = in->height;
        seenMode = s.filterObjectMode;
        return MediaTest::makeBuffer(uniform(kWidth, kHeight, red));
    })});
    EXPECT_TRUE(imagesMatch(renderFrame(), uniform(kWidth, kHeight, red), kHalfRelative));
    EXPECT_EQ(seenWidth, kWidth);
    EXPECT_EQ(seenHeight, kHeight);
    EXPECT_EQ(seenMode, 1);
}

// The chain fails on the frame's own texture as on a copy: the frame is cleared to the background, and the
// layers below still draw onto it. A filter that throws costs what the layers above drew only when the
// frame was handed to the chain; the copy leaves it.
TEST_F(FilterObjectTest, AChainWithoutAFrameSizedResultLeavesTheBackground) {
    struct Case {
        const char* name;
        std::uint32_t width, height;  // 0 and 0: no image; 0 and 1: the filter throws
        const char* warning;
    };
    const Image below = uniform(4, 4, {1, 0, 0, 1});
    for (const bool inputOnly : {false, true}) {
        for (const Case& c :
             {Case{"none", 0, 0, "no filter frame buffer"},
              Case{"smaller", kWidth, kHeight - 1, "different frame buffer size"}, Case{"throws", 0, 1, nullptr}}) {
            SCOPED_TRACE(std::string(c.name) + (inputOnly ? ", handed over" : ", on a copy"));
            TearDown();
            SetUp();
            build({std::make_shared<ReplacingFilter>(
                [&](std::unique_ptr<Media::ResourceBuffer>, Render::RenderSection&) {
                    if (c.height == 1) throw std::runtime_error("filter failed");
                    return c.width ? MediaTest::makeBuffer(uniform(c.width, c.height, {1, 0, 0, 1}))
                                   : std::unique_ptr<Media::ResourceBuffer>();
                },
                inputOnly)});
            addObject(2, below);
            ::Test::LogCapture log;
            const Image frameAfterFilters = c.warning || inputOnly ? backgroundImage() : unfiltered();
            EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(frameAfterFilters, below, 30, 16), kHalfRelative));
            const auto warnings = log.ofType("WARN");
            if (!c.warning) {
                EXPECT_TRUE(warnings.empty());
                EXPECT_EQ(log.ofType("ERROR").size(), 1u);
                continue;
            }
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].place, "Effect::FilterObject::controlVideo");
            EXPECT_EQ(warnings[0].message, c.warning);
        }
    }
}

// The copy of the frame is made only for a chain in which some filter may look at the frame while it runs:
// the image filters that read only their input get the frame itself; a filter that draws into the frame
// (ドロップシャドウ) or one the program knows nothing about keeps the copy.
TEST_F(FilterObjectTest, OnlyAChainThatMayReadTheFrameWorksOnACopy) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> filters;  // before the probe, from the registry
        bool probeInputOnly;
        bool frameKept;
    };
    const Case cases[] = {
        {"the probe alone", {}, true, false},
        {"ぼかし", {L"ぼかし"}, true, false},
        {"色調補正 and モザイク", {L"色調補正", L"モザイク"}, true, false},
        {"ドロップシャドウ", {L"ドロップシャドウ"}, true, true},
        {"ぼかし and an unknown filter", {L"ぼかし"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<std::shared_ptr<Effect::EffectBase>> filters;
        for (const wchar_t* name : c.filters) filters.push_back(make(name));
        std::optional<bool> frameKept;
        filters.push_back(frameProbe(frameKept, c.probeInputOnly));
        build(std::move(filters));
        EXPECT_FALSE(renderFrame().pixels.empty());
        ASSERT_TRUE(frameKept.has_value());
        EXPECT_EQ(*frameKept, c.frameKept);
    }
}

// A filter object has no output of its own: a filter of its chain that draws its image as an object of its
// own (ドロップシャドウ with 影を別オブジェクトで描画) draws nothing there, reports nothing, and hands the
// frame on to the rest of the chain.
TEST_F(FilterObjectTest, AShadowDrawnAsItsOwnObjectDrawsNothingAndTheChainGoesOn) {
    auto shadow = make(L"ドロップシャドウ");
    for (Effect::EffectItem* item : shadow->items)
        if (item->name == L"影を別オブジェクトで描画") dynamic_cast<Effect::EffectItemCheck&>(*item).value = 1;
    const Px red = {1, 0, 0, 1};
    std::uint32_t seenWidth = 0;
    build({shadow,
           std::make_shared<ReplacingFilter>([&](std::unique_ptr<Media::ResourceBuffer> in, Render::RenderSection&) {
               seenWidth = in->width;
               return MediaTest::makeBuffer(uniform(kWidth, kHeight, red));
           })});
    ::Test::LogCapture log;
    EXPECT_TRUE(imagesMatch(renderFrame(), uniform(kWidth, kHeight, red), kHalfRelative));
    EXPECT_EQ(seenWidth, kWidth) << "the filter after the shadow got the frame";
    EXPECT_TRUE(log.ofType("ERROR").empty());
    EXPECT_TRUE(log.ofType("WARN").empty());
}

// Filtering the frame itself gives the very picture that filtering a copy gives, to the bit, also for the
// layers drawn below afterwards. The copy is forced by a pass-through filter that may read the frame.
TEST_F(FilterObjectTest, TheFrameFilteredInPlaceEqualsTheFrameFilteredOnACopy) {
    struct Setting {
        const wchar_t* item;
        double value;
    };
    struct Case {
        const wchar_t* filter;
        std::vector<Setting> settings;
        std::function<void(Effect::EffectBase&)> prepare = {};
    };
    // 特定色域変換 turns the checker's dark blue red, its key map's box reading the neighbours of each pixel.
    const auto blueToRed = [](Effect::EffectBase& effect) {
        auto& change = dynamic_cast<Effect::ColorChangeFilter&>(effect);
        change.before.setRgb(0x000080);
        change.before.noColor = 0;
        change.after.setRgb(0xff0000);
    };
    // グラデーション multiplies a red-to-blue ramp into the frame, reading a copy of it for the blend.
    const auto multiplyGradient = [](Effect::EffectBase& effect) {
        auto& gradation = dynamic_cast<Effect::GradationFilter&>(effect);
        gradation.blendMode.value = 3;
        gradation.startColor.setRgb(0xff2000);
        gradation.endColor.setRgb(0x2040ff);
        gradation.endColor.noColor = 0;
    };
    const Case cases[] = {
        {L"ぼかし", {{L"範囲", 3}}},
        {L"色調補正", {{L"明るさ", 140}, {L"色相", 30}}},
        {L"モザイク", {{L"サイズ", 4}}},
        {L"ノイズ除去", {{L"しきい値", 200}}},
        {L"インターレース解除", {}},
        {L"特定色域変換", {{L"境界補正", 2}}, blueToRed},
        {L"グラデーション", {{L"幅", 20}, {L"強さ", 80}}, multiplyGradient},
    };
    const Image below = uniform(4, 4, {1, 0, 0, 0.5f});
    const GpuTest::Tolerance exact = GpuTest::Tolerance::absolute(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.filter));
        Image frames[2];
        for (const bool forceCopy : {false, true}) {
            TearDown();
            SetUp();
            std::vector<std::shared_ptr<Effect::EffectBase>> filters{make(c.filter)};
            if (c.prepare) c.prepare(*filters.front());
            if (forceCopy) {
                filters.push_back(std::make_shared<ReplacingFilter>(
                    [](std::unique_ptr<Media::ResourceBuffer> in, Render::RenderSection&) { return in; }));
            }
            auto control = build(std::move(filters));
            for (const Setting& setting : c.settings) setNumber(*control, setting.item, setting.value, 1);
            addObject(2, below);
            frames[forceCopy ? 1 : 0] = renderFrame();
        }
        ASSERT_FALSE(frames[0].pixels.empty());
        EXPECT_FALSE(imagesMatch(frames[0], placedOver(unfiltered(), below, 30, 16), kHalfRelative))
            << "the filter changed nothing";
        EXPECT_TRUE(imagesMatch(frames[0], frames[1], exact));
    }
}

TEST_F(FilterObjectTest, WithoutFiltersTheFrameStaysAndABlurBlursTheWholeFrameAtItsSize) {
    build({});
    EXPECT_TRUE(imagesMatch(renderFrame(), unfiltered(), kHalfRelative));

    // ぼかし in a filter object keeps the frame's size and repeats its edges: 範囲 1 is one 3-tap box a
    // direction.
    TearDown();
    SetUp();
    setNumber(*build({make(L"ぼかし")}), L"範囲", 1, 1);
    EXPECT_TRUE(
        imagesMatch(renderFrame(), repeatedEdgeBox1(repeatedEdgeBox1(unfiltered(), true), false), kHalfRelative));
}

// What a filter of the object asks of its placement is neutral, drawn into the frame the object filters.
TEST_F(FilterObjectTest, ItsViewIsNeutralAndTargetsTheFrame) {
    Render::SectionView seen;
    Media::RenderBuffer* frame = nullptr;
    build({std::make_shared<ReplacingFilter>(
        [&](std::unique_ptr<Media::ResourceBuffer> in, Render::RenderSection& s) {
            frame = s.view.target;
            seen = s.view;
            seen.values.fill(-5);
            s.getOutputView(seen);
            return in;
        },
        true)});
    renderFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(seen.target, frame);
    using V = Render::SectionView;
    for (int i : {V::kPositionX, V::kPositionY, V::kPositionZ, V::kRotationX, V::kRotationY, V::kRotationZ, V::kCenterX,
                  V::kCenterY, V::kCenterZ})
        EXPECT_EQ(seen.values[static_cast<std::size_t>(i)], 0.0f) << i;
    for (int i : {V::kScaleX, V::kScaleY, V::kScaleZ, V::kAlpha})
        EXPECT_EQ(seen.values[static_cast<std::size_t>(i)], 1.0f) << i;
    EXPECT_FLOAT_EQ(seen.values[V::kShininess], 0.7f);
    EXPECT_EQ(seen.blendMode(), 0u);
}

// The light filters grow their image unless サイズ固定 is on; in a filter object they keep the frame's size
// as with サイズ固定 on, so that their light replaces the frame rather than leaving the background.
TEST_F(FilterObjectTest, TheLightFiltersKeepTheFramesSizeAsWithSizeKept) {
    for (const wchar_t* name : {L"グロー", L"発光", L"閃光", L"拡散光"}) {
        SCOPED_TRACE(System::wideToUtf8(name));
        TearDown();
        SetUp();
        // The same filter on the unfiltered frame outside a filter object, サイズ固定 on.
        std::shared_ptr<Effect::EffectBase> alone = make(name);
        for (Effect::EffectItem* item : alone->items) {
            if (item->name == L"サイズ固定") dynamic_cast<Effect::EffectItemCheck&>(*item).value = 1;
        }
        const Image frame = unfiltered();
        Render::RenderSection section;
        std::unique_ptr<Media::ResourceBuffer> kept;
        alone->filterVideo(kept, section, MediaTest::makeBuffer(frame));
        ASSERT_NE(kept, nullptr);
        const Image expected = MediaTest::readImage(*kept);
        ASSERT_EQ(expected.width, kWidth);
        ASSERT_FALSE(imagesMatch(expected, frame, kHalfRelative)) << "the filter changed nothing";

        build({make(name)});
        ::Test::LogCapture log;
        EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
        EXPECT_TRUE(log.ofType("WARN").empty());
    }
}

// 色ずれ grows its image by the shift outside a filter object; in one it keeps the frame's size, and the
// frame shows what the grown image shows over the frame's own place.
TEST_F(FilterObjectTest, TheColourShiftKeepsTheFramesSize) {
    std::shared_ptr<Effect::EffectBase> alone = make(L"色ずれ");
    for (Effect::EffectItem* item : alone->items) {
        if (item->name == L"ずれ幅") dynamic_cast<Effect::EffectItemNumber&>(*item).setValue(3, 0);
    }
    const Image frame = unfiltered();
    Render::RenderSection section;
    std::unique_ptr<Media::ResourceBuffer> grown;
    alone->filterVideo(grown, section, MediaTest::makeBuffer(frame));
    ASSERT_NE(grown, nullptr);
    ASSERT_EQ(grown->width, kWidth + 6);
    ASSERT_EQ(grown->height, kHeight);
    const Image wide = MediaTest::readImage(*grown);
    Image expected(kWidth, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const float* p = wide.at(x + 3, y);
            expected.set(x, y, p[0], p[1], p[2], p[3]);
        }
    }
    ASSERT_FALSE(imagesMatch(expected, frame, kHalfRelative)) << "the shift changed nothing";

    setNumber(*build({make(L"色ずれ")}), L"ずれ幅", 3, 1);
    ::Test::LogCapture log;
    EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
    EXPECT_TRUE(log.ofType("WARN").empty());
}

// ローテーション turns the whole frame. A half turn keeps its size anyway; a quarter turn of a frame that is
// not square keeps the frame's size in a filter object, the turned frame centred on it and the parts it does
// not cover showing the background, rather than being dropped for its size and taking the frame with it.
TEST_F(FilterObjectTest, ARotationTurnsTheFrameAboutItsCentreAtTheFramesSize) {
    // A picture without symmetry, so that each turn shows.
    Image picture(12, 6);
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 12; ++x) picture.set(x, y, float(x) / 16, float(y) / 8, 0.5f, 1);
    const Px bg = {background[0] * background[3], background[1] * background[3], background[2] * background[3],
                   background[3]};
    // A wide frame and a tall one.
    for (const auto& [w, h] : {std::pair{int(kWidth), int(kHeight)}, std::pair{int(kHeight), int(kWidth)}}) {
        const Image frame =
            placedOver(uniform(std::uint32_t(w), std::uint32_t(h), background), picture, (w - 12) / 2, (h - 6) / 2);
        for (const int turns : {1, -1, 2, -3, 3}) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", " << turns);
            TearDown();
            SetUp();
            scene().width = w;
            scene().height = h;
            const int clockwise = ((turns % 4) + 4) % 4;
            // Output (x, y) shows the turned frame's pixel (x + dx, y + dy), the turned frame being h x w for
            // a quarter turn; its pixel (X, Y) is the frame's (Y, h - 1 - X) turned clockwise, (w - 1 - Y, X)
            // the other way.
            const int dx = clockwise == 2 ? 0 : (h - w) / 2, dy = clockwise == 2 ? 0 : (w - h) / 2;
            const int turnedW = clockwise == 2 ? w : h, turnedH = clockwise == 2 ? h : w;
            Image expected(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int X = x + dx, Y = y + dy;
                    Px p = bg;
                    if (X >= 0 && X < turnedW && Y >= 0 && Y < turnedH) {
                        const float* q = clockwise == 1 ? frame.at(std::uint32_t(Y), std::uint32_t(h - 1 - X))
                                         : clockwise == 3
                                             ? frame.at(std::uint32_t(w - 1 - Y), std::uint32_t(X))
                                             : frame.at(std::uint32_t(w - 1 - x), std::uint32_t(h - 1 - y));
                        p = {q[0], q[1], q[2], q[3]};
                    }
                    expected.set(std::uint32_t(x), std::uint32_t(y), p[0], p[1], p[2], p[3]);
                }
            }
            ASSERT_FALSE(imagesMatch(expected, frame, kHalfRelative)) << "the turn changed nothing";
            addObject(0, picture);
            auto control = scene().createEmptyObject(1, 0, 99);
            control->effects.push_back(make(L"フィルタオブジェクト"));
            control->effects.push_back(make(L"ローテーション"));
            refreshLanes();
            setNumber(*control, L"90度回転", turns, 1);
            ::Test::LogCapture log;
            EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
            EXPECT_TRUE(log.ofType("WARN").empty());
        }
    }
}

// The audio side: the filters work on the mix of the layers above and their result replaces it, at the
// gains they leave; the layers below mix in after it. A group-audio control scales what it covers.
TEST_F(FilterObjectTest, AudioFiltersWorkOnTheMixSoFar) {
    scene().audioRate = 48000;
    scene().videoRate = 30;
    scene().videoScale = 1;
    struct Case {
        const char* name;
        double volume, balance;  // of the filter object's 音量調整 (no filter when volume < 0)
        bool grouped;            // a グループ制御(音声) at 音量 50 and 左右 50 over the ramp below
        float left, right;       // gains of the ramp above, and of the ramp below
        float belowLeft, belowRight;
    };
    const Case cases[] = {
        {"音量 50 halves the mix above", 50, 0, false, 0.5f, 0.5f, 1, 1},
        {"no filter leaves it", -1, 0, false, 1, 1, 1, 1},
        {"balance to the right", 100, 50, false, 0.5f, 1, 1, 1},
        {"an audio group below at 50 / 50", 100, 0, true, 1, 1, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        auto above = scene().createEmptyObject(0, 0, 99);
        above->effects.push_back(std::make_shared<AudioTest::RampInput>());
        above->effects.push_back(make(L"音声再生"));
        auto control = scene().createEmptyObject(1, 0, 99);
        control->effects.push_back(make(L"フィルタオブジェクト"));
        if (c.volume >= 0) {
            control->effects.push_back(make(L"音量調整"));
            setNumber(*control, L"音量", c.volume, 1);
            setNumber(*control, L"左右", c.balance, 1);
        }
        if (c.grouped) {
            auto group = scene().createEmptyObject(2, 0, 99);
            group->effects.push_back(make(L"グループ制御(音声)"));
            setNumber(*group, L"音量", 50, 0);
            setNumber(*group, L"左右", 50, 0);
        }
        auto below = scene().createEmptyObject(3, 0, 99);
        below->effects.push_back(std::make_shared<AudioTest::RampInput>());
        below->effects.push_back(make(L"音声再生"));
        refreshLanes();
        Media::AudioBuffer block;
        render->audio().renderScene(scene(), 2, block);
        render->audio().objectThread().flush();
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i : {0u, 799u}) {
            const float v = 3200.0f + float(i);
            EXPECT_FLOAT_EQ(block.getChannel(0)[i], (c.left + c.belowLeft) * v) << "sample " << i;
            EXPECT_FLOAT_EQ(block.getChannel(1)[i], -(c.right + c.belowRight) * v) << "sample " << i;
        }
    }
}

// An audio filter that gives back a block of the given samples and channels (none: no block).
class ResizingAudioFilter : public Effect::EffectBase {
public:
    ResizingAudioFilter(std::uint32_t samples, std::uint32_t channels) : samples_(samples), channels_(channels) {
        kind = kFilter;
        media = kAudio;
        subMedia = kAudio;
        name = L"テスト音声";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection&,
                     std::unique_ptr<Media::AudioBuffer>&&) override {
        if (samples_ == 0) return;
        out = std::make_unique<Media::AudioBuffer>();
        out->allocate(samples_, channels_);
        out->clear();
    }

private:
    std::uint32_t samples_, channels_;
};

// An audio chain that gives no block, or one of another length or channel count, keeps the mix as it was,
// with one warning.
TEST_F(FilterObjectTest, AnAudioChainWithoutAMatchingBlockKeepsTheMix) {
    scene().audioRate = 48000;
    scene().videoRate = 30;
    scene().videoScale = 1;
    struct Case {
        const char* name;
        std::uint32_t samples, channels;
        const char* warning;
    };
    const Case cases[] = {
        {"none", 0, 0, "no filter audio buffer"},
        {"shorter", 1599, 2, "different audio buffer size"},
        {"mono", 1600, 1, "different audio buffer size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        auto above = scene().createEmptyObject(0, 0, 99);
        above->effects = {std::make_shared<AudioTest::RampInput>(), make(L"音声再生")};
        auto control = scene().createEmptyObject(1, 0, 99);
        control->effects = {make(L"フィルタオブジェクト"),
                            std::make_shared<ResizingAudioFilter>(c.samples, c.channels)};
        refreshLanes();
        ::Test::LogCapture log;
        Media::AudioBuffer block;
        render->audio().renderScene(scene(), 2, block);
        render->audio().objectThread().flush();
        ASSERT_EQ(block.samples, 1600u);
        EXPECT_FLOAT_EQ(block.getChannel(0)[0], 3200.0f);
        EXPECT_FLOAT_EQ(block.getChannel(1)[1599], -4799.0f);
        const auto warnings = log.ofType("WARN");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].place, "Effect::FilterObject::controlAudio");
        EXPECT_EQ(warnings[0].message, c.warning);
    }
}

// A filter object whose filter fails in its pre-input step is left out of the frame with an error line; the
// layers below it are walked as usual, not in filter-object mode, so the filter-effect objects below them
// still act on them, in the picture and in the sound.
TEST_F(FilterObjectTest, AFailedPreInputStepLeavesTheLayersBelowAsUsual) {
    auto control = scene().createEmptyObject(0, 0, 99);
    control->effects = {make(L"フィルタオブジェクト"), std::make_shared<FailingPreInputFilter>()};
    addObject(1, checker(8, 8));
    std::optional<std::uint8_t> mode;
    std::size_t listed = 0;
    inputs.front()->onInput = [&](Render::RenderSection& s) {
        mode = s.filterObjectMode;
        listed = s.filterObjects ? s.filterObjects->size() : 0;
        return MediaTest::makeBuffer(checker(8, 8));
    };
    auto blur = scene().createEmptyObject(2, 0, 99);
    blur->effects = {make(L"ぼかし")};
    refreshLanes();
    {
        ::Test::LogCapture log;
        EXPECT_FALSE(renderFrame().pixels.empty());
        EXPECT_EQ(log.ofType("ERROR").size(), 1u);
    }
    EXPECT_EQ(mode, std::optional<std::uint8_t>(0));
    EXPECT_EQ(listed, 2u) << "the ぼかし object below the picture left out of its chain";

    scene().clear();
    scene().audioRate = 48000;
    scene().videoRate = 30;
    scene().videoScale = 1;
    auto audioControl = scene().createEmptyObject(0, 0, 99);
    audioControl->effects = {make(L"フィルタオブジェクト"), std::make_shared<FailingPreInputFilter>()};
    auto ramp = scene().createEmptyObject(1, 0, 99);
    ramp->effects = {std::make_shared<AudioTest::RampInput>(), make(L"音声再生")};
    auto volume = scene().createEmptyObject(2, 0, 99);
    volume->effects = {make(L"音量調整")};
    setNumber(*volume, L"音量", 50, 0);
    refreshLanes();
    Media::AudioBuffer block;
    {
        ::Test::LogCapture log;
        render->audio().renderScene(scene(), 2, block);
        render->audio().objectThread().flush();
        EXPECT_EQ(log.ofType("ERROR").size(), 1u);
    }
    ASSERT_EQ(block.samples, 1600u);
    // The ramp's own samples from frame 2 on, at half volume.
    EXPECT_FLOAT_EQ(block.getChannel(0)[0], 0.5f * 3200.0f);
    EXPECT_FLOAT_EQ(block.getChannel(1)[799], -0.5f * 3999.0f);
}

}  // namespace
