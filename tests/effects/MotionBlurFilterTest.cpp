// モーションブラー through the render service on a scene with an object moving one pixel a frame: the
// first frame and a restart equal the plain object, 間隔 0 passes the object through, the trail fades
// behind the moving object, and the weight of the fade. On a 32 × 18 scene with a transparent background
// the trail of an object and of a filter object over two layers equals the exponential accumulation of the
// plain frames worked on the CPU; a VRAM cache too small for the trail shows the plain object and warns;
// a sub-frame never reaches the frame itself.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DrawingFixture.h"
#include "edit/ViewOptions.h"
#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "effects/FixedMovement.h"
#include "effects/MotionBlurFilter.h"
#include "render/AnchorList.h"
#include "render/CacheService.h"
#include "support/LogCapture.h"

namespace {

using DrawTest::Image;
using DrawTest::uniform;
using Effect::MotionBlurFilter;

TEST(MotionBlurWeightTest, FadesInAndOutAtTheObjectsEnds) {
    struct Case {
        double t;
        float expected;
    };
    // 1 − 1 / (10/π + 1) in the middle; (t − start) × n below D near the start.
    for (const Case c : {Case{50, 0.7609f}, Case{0, 0}, Case{0.5, 1 - 1 / (5 / 3.14159265f + 1)}, Case{99, 0}}) {
        EXPECT_NEAR(MotionBlurFilter::weightAt(c.t, 0, 99, 1, 10), c.expected, 1e-4f) << c.t;
    }
    EXPECT_NEAR(MotionBlurFilter::weightAt(50, 0, 99, 2, 5), 0.7609f, 1e-4f);
}

class MotionBlurFilterTest : public DrawTest::Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        caches.emplace();
        blur = std::dynamic_pointer_cast<MotionBlurFilter>(make(MotionBlurFilter::registryName));
        ASSERT_NE(blur, nullptr);
        object = addObject(0, uniform(4, 4, {1, 1, 1, 1}), L"標準描画", {blur});
        // X from −30 at frame 0 to 69 at frame 99: one pixel a frame.
        for (Effect::EffectItem* item : object->effects.at(1)->items) {
            if (item->name != L"X") continue;
            auto* x = dynamic_cast<Effect::EffectItemNumber*>(item);
            x->setMovement(Effect::Movements::find(L"直線移動"), object->getObjectFrames());
            x->setValue(-30, 0);
            x->setValue(69, 1);
        }
    }
    void TearDown() override {
        blur.reset();
        object.reset();
        caches.reset();
        Drawing::TearDown();
    }
    // The frame with the filter's 間隔 as given.
    Image frameAt(std::int32_t frame, double interval) {
        blur->interval.setValue(interval, 0);
        return renderFrame(frame);
    }
    // Alpha summed over the frame.
    static float coverage(const Image& image) {
        float sum = 0;
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x) sum += image.at(x, y)[0] - 0.25f;
        return sum;
    }
    std::optional<System::Singleton<Cache::CacheService>> caches;
    std::shared_ptr<MotionBlurFilter> blur;
    std::shared_ptr<Edit::Object> object;
};

TEST_F(MotionBlurFilterTest, TheFirstFrameAndARestartShowThePlainObject) {
    // 間隔 0 passes through without touching the state: the next frame is still the first.
    const Image plain = frameAt(30, 0);
    EXPECT_TRUE(GpuTest::imagesMatch(frameAt(30, 1), plain, GpuTest::kHalfAbsolute));
    // Frame 10 after frame 20 starts again.
    frameAt(20, 1);
    const Image restarted = frameAt(10, 1);
    EXPECT_TRUE(GpuTest::imagesMatch(restarted, frameAt(10, 0), GpuTest::kHalfAbsolute));
}

TEST_F(MotionBlurFilterTest, TheTrailFadesBehindTheMovingObject) {
    for (std::int32_t f = 40; f <= 50; ++f) frameAt(f, 1);
    const Image blurred = frameAt(51, 1);
    const Image plain = frameAt(51, 0);
    ASSERT_EQ(blurred.width, plain.width);
    // The object at frame 51 lies at x = 21 from the centre: columns 51 to 54 of the 64-pixel frame.
    const std::uint32_t row = kHeight / 2;
    EXPECT_NEAR(plain.at(50, row)[0], background[0], 2e-3f);
    // Behind it (to the left) the trail shows, fading with distance; ahead of it nothing.
    EXPECT_GT(blurred.at(50, row)[0], background[0] + 0.05f);
    EXPECT_GT(blurred.at(50, row)[0], blurred.at(47, row)[0]);
    EXPECT_NEAR(blurred.at(57, row)[0], background[0], 2e-3f);
    // The trail keeps the object's total coverage, spread out.
    EXPECT_NEAR(coverage(blurred), coverage(plain), 0.1f * coverage(plain));
}

// 間隔 falls to 0 at a point (frame 50) and rises again: the sub-frame at frame 50, queued by frame 60
// (分解能 10, two frames apart), still joins the trail and is not drawn sharp behind the object.
TEST_F(MotionBlurFilterTest, ASubFrameWhereTheIntervalIsZeroStillJoinsTheTrail) {
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        object->insertSection(50, nullptr);
    }
    // X keeps its pace of one pixel a frame through the new point.
    for (Effect::EffectItem* item : object->effects.at(1)->items)
        if (auto* x = dynamic_cast<Effect::EffectItemNumber*>(item); x && item->name == L"X") x->setValue(20, 1);
    blur->interval.setMovement(Effect::Movements::find(L"直線移動"), object->getObjectFrames());
    blur->interval.setValue(10, 0);
    blur->interval.setValue(0, 1);
    blur->interval.setValue(10, 2);
    blur->resolution.setValue(10, 0);
    renderFrame(40);
    const Image blurred = renderFrame(60);
    // The object at frame 50 lay at x = 20 from the centre: columns 50 to 53.
    const std::uint32_t row = kHeight / 2;
    // Its share of the trail, not the sharp object.
    EXPECT_LT(blurred.at(51, row)[0], 0.9f);
    EXPECT_GT(blurred.at(51, row)[0], background[0] + 0.01f);
}

TEST_F(MotionBlurFilterTest, UnderACameraWithTheFreeViewItPassesThrough) {
    Render::RenderSection section;
    section.worker = &render->video();
    section.scene = &scene();
    section.view.setCameraObject(object);
    section.setCurrentObject(object);
    section.time = 30;
    section.frame = 30;
    // The switch the view commands set, in an edit-preview frame (one with anchors).
    Anchor::AnchorList anchors;
    section.anchorList = &anchors;
    Edit::ViewOptions::instance().cameraFreeView = 1;
    blur->preInputVideo(section);
    Edit::ViewOptions::instance().cameraFreeView = 0;
    EXPECT_EQ(blur->copyState(section).skip, 1);
    std::unique_ptr<Media::ResourceBuffer> input = MediaTest::makeBuffer(uniform(4, 4, {1, 1, 1, 1}));
    const Media::ResourceBuffer* const address = input.get();
    std::unique_ptr<Media::ResourceBuffer> out;
    blur->filterVideo(out, section, std::move(input));
    EXPECT_EQ(out.get(), address);
    // Without the free view the filter blurs again (間隔 0 here, so that nothing is queued).
    render->video().cameraFreeView = 0;
    blur->interval.setValue(0, 0);
    blur->preInputVideo(section);
    EXPECT_EQ(blur->copyState(section).skip, 0);
}

// 間隔 10 with 分解能 1: one sub-frame a frame at the frame's own time, weight 1 − 1 / (10/π + 1).
constexpr float kWeight = 0.76094f;

class MotionBlurSceneTest : public DrawTest::Drawing {
protected:
    // The blurred frame against the trail built from the plain frames of a square moving a pixel per
    // sub-frame: the first frame starts the trail alone, each later one blends its sub-frames, the pixels
    // `back` behind first, with the weight w. Not a trivial match: the trail lies over many pixels.
    static void expectTrail(const std::vector<Image>& plain, const Image& blurred, float w,
                            std::initializer_list<std::uint32_t> back) {
        float worst = 0;
        int trailPixels = 0;
        for (std::uint32_t y = 0; y < kH; ++y) {
            for (std::uint32_t x = 0; x < kW; ++x) {
                float trail = plain[0].at(x, y)[3];
                for (std::size_t i = 1; i < plain.size(); ++i)
                    for (const std::uint32_t k : back) {
                        const float sub = x + k < kW ? plain[i].at(x + k, y)[3] : 0.0f;
                        trail = sub * (1 - w) + trail * w;
                    }
                worst = std::max(worst, std::abs(blurred.at(x, y)[3] - trail));
                trailPixels += trail > 0.02f && trail < 0.9f ? 1 : 0;
            }
        }
        EXPECT_LT(worst, 3e-3f);
        EXPECT_GT(trailPixels, 8);
    }
    static constexpr std::uint32_t kW = 32, kH = 18;
    static constexpr std::int32_t kFirst = 30, kLast = 40;

    // Frame kFirst + 2 drawn sharp (間隔 0), then, with no room left in the VRAM cache, the same frame
    // blurred (間隔 10) after the two before it; the log holds what the blurred run wrote.
    std::pair<Image, Image> sharpThenStarved(std::optional<::Test::LogCapture>& log) {
        blur->interval.setValue(0, 0);
        Image plain = renderFrame(kFirst + 2);
        Cache::CacheService::instance()->vram.setCacheSize(0);
        log.emplace();
        blur->interval.setValue(10, 0);
        renderFrame(kFirst);
        renderFrame(kFirst + 1);
        return {std::move(plain), renderFrame(kFirst + 2)};
    }

    void SetUp() override {
        Drawing::SetUp();
        caches.emplace();
        scene().width = kW;
        scene().height = kH;
        scene().background = {0, 0, 0, 0};
    }
    void TearDown() override {
        blur.reset();
        caches.reset();
        Drawing::TearDown();
    }
    // A white 2 × 2 square on the layer; moving: x − 40 × speed at frame 0, speed pixels a frame.
    std::shared_ptr<Edit::Object> square(std::int32_t layer, bool moving, double x, double y,
                                         std::vector<std::shared_ptr<Effect::EffectBase>> filters = {},
                                         double speed = 1) {
        auto object = addObject(layer, uniform(2, 2, {1, 1, 1, 1}), L"標準描画", std::move(filters));
        setNumber(*object, L"Y", y);
        for (Effect::EffectItem* item : object->effects.at(1)->items) {
            auto* number = dynamic_cast<Effect::EffectItemNumber*>(item);
            if (item->name != L"X" || !number) continue;
            if (moving) {
                number->setMovement(Effect::Movements::find(L"直線移動"), object->getObjectFrames());
                number->setValue(x - 40 * speed, 0);
                number->setValue(x + 59 * speed, 1);
            } else {
                number->setValue(x, 0);
            }
        }
        return object;
    }
    std::shared_ptr<MotionBlurFilter> makeBlur() {
        auto made = std::dynamic_pointer_cast<MotionBlurFilter>(make(MotionBlurFilter::registryName));
        EXPECT_NE(made, nullptr);
        if (made) made->resolution.setValue(1, 0);
        return made;
    }
    struct Frames {
        std::vector<Image> plain;  // kFirst … kLast as they are
        Image blurred;             // the last frame of the blurred run
    };
    // The frames kFirst … kLast plain (間隔 0 passes through and leaves the trail fresh), then the same
    // frames blurred at 間隔 10 from that fresh trail; afterFrame sees each blurred frame as it is made.
    Frames plainThenBlurred(const std::function<void(std::int32_t frame)>& afterFrame = nullptr) {
        Frames frames;
        blur->interval.setValue(0, 0);
        for (std::int32_t f = kFirst; f <= kLast; ++f) frames.plain.push_back(renderFrame(f));
        blur->interval.setValue(10, 0);
        for (std::int32_t f = kFirst; f <= kLast; ++f) {
            frames.blurred = renderFrame(f);
            if (afterFrame) afterFrame(f);
        }
        return frames;
    }
    // The plain frames, then the blurred run from a fresh trail; the last frame of the run against
    // trail = frame × (1 − w) + trail × w in alpha, the first frame's w being 0; rows from firstRow down.
    void expectAccumulatedTrail(const char* what, std::uint32_t firstRow = 0) {
        SCOPED_TRACE(what);
        const Frames frames = plainThenBlurred([this](std::int32_t f) {
            EXPECT_NEAR(blur->copyState(Render::RenderSection{}).weight, f == kFirst ? 0.0f : kWeight, 1e-4f) << f;
        });
        const std::vector<Image>& plain = frames.plain;
        const Image& blurred = frames.blurred;
        ASSERT_EQ(blurred.width, kW);
        ASSERT_EQ(blurred.height, kH);
        float worst = 0, covered = 0;
        for (std::uint32_t y = firstRow; y < kH; ++y) {
            for (std::uint32_t x = 0; x < kW; ++x) {
                float trail = plain[0].at(x, y)[3];
                for (std::size_t i = 1; i < plain.size(); ++i)
                    trail = plain[i].at(x, y)[3] * (1 - kWeight) + trail * kWeight;
                worst = std::max(worst, std::abs(blurred.at(x, y)[3] - trail));
                covered += trail;
            }
        }
        EXPECT_LT(worst, 3e-3f);
        // Not a trivial match: the trail spreads over more than the square's four pixels.
        EXPECT_GT(covered, 3.9f);
    }
    std::optional<System::Singleton<Cache::CacheService>> caches;
    std::shared_ptr<MotionBlurFilter> blur;
};

TEST_F(MotionBlurSceneTest, AnObjectsTrailIsTheExponentialAccumulationOfItsFrames) {
    blur = makeBlur();
    square(0, true, 0, 0, {blur});
    expectAccumulatedTrail("object");
    // The newest position is the brightest: the square's left column at frame 40 holds 1 − w of itself
    // and the older frames' share of it.
    const Image last = renderFrame(kLast + 1);
    const std::uint32_t row = kH / 2;
    EXPECT_GT(last.at(16, row)[3], last.at(12, row)[3]);
}

// Two motion blurs on one object: each sub-frame joins the trail of the filter that queued it, the other
// passing the object on sharp. With the first at 間隔 0 the second blurs as it does alone, and with both
// on the object still shows with the last one's trail (once nothing showed: the first took every
// sub-frame into its own trail and the second handed on an empty one).
TEST_F(MotionBlurSceneTest, TwoMotionBlursOnAnObjectShowTheLastOnesTrail) {
    auto first = makeBlur();
    blur = makeBlur();
    square(0, true, 0, 0, {first, blur});
    first->interval.setValue(0, 0);
    expectAccumulatedTrail("the first at 間隔 0");
    const auto lastOfRun = [this] {
        Image last;
        for (std::int32_t f = kFirst; f <= kLast; ++f) last = renderFrame(f);
        return last;
    };
    first->interval.setValue(10, 0);
    const Image both = lastOfRun();
    first->interval.setValue(0, 0);
    const Image second = lastOfRun();
    ASSERT_EQ(both.width, kW);
    EXPECT_TRUE(GpuTest::imagesMatch(both, second, GpuTest::kHalfAbsolute));
}

// Under a camera control with the free view on, edit-preview frames show the object unblurred, as 間隔 0
// does; frames without anchors (export, playback) and the preview without the free view still blur.
TEST_F(MotionBlurSceneTest, UnderACameraTheFreeViewPassesTheEditPreviewThrough) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    blur = makeBlur();
    blur->resolution.setValue(5, 0);
    square(1, true, 0, 2, {blur});
    const auto preview = [this](std::int32_t frame) {
        Image image;
        render->video().requestRenderingFrame(Render::kTaskEditPreview, scene().id, frame,
                                              [&](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                                  image = DrawTest::readBack(buffer);
                                              });
        render->video().flush();
        return image;
    };
    // Frame 35 plain, then blurred after the two frames before it.
    const auto plainAndBlurred = [this](const std::function<Image(std::int32_t)>& frameOf) {
        blur->interval.setValue(0, 0);
        Image plain = frameOf(35);
        blur->interval.setValue(1, 0);
        frameOf(33);
        frameOf(34);
        return std::pair{std::move(plain), frameOf(35)};
    };
    const auto exported = [this](std::int32_t frame) { return renderFrame(frame); };
    for (const std::uint8_t freeView : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "free view " << int(freeView));
        Edit::ViewOptions::instance().cameraFreeView = freeView;
        const auto [plain, shown] = plainAndBlurred(preview);
        ASSERT_EQ(shown.width, kW);
        EXPECT_EQ(bool(GpuTest::imagesMatch(shown, plain, GpuTest::kHalfAbsolute)), freeView != 0);
        const auto [plainExport, blurredExport] = plainAndBlurred(exported);
        ASSERT_EQ(blurredExport.width, kW);
        EXPECT_FALSE(GpuTest::imagesMatch(blurredExport, plainExport, GpuTest::kHalfAbsolute));
    }
    Edit::ViewOptions::instance().cameraFreeView = 0;
}

// Inside an image composite the trail is drawn in the composite's own image, which the composite places
// once: the composite's X moves the blurred frames as it moves the plain ones.
TEST_F(MotionBlurSceneTest, InsideAnImageCompositeTheTrailIsPlacedOnce) {
    auto composite = addComposite(0, 1);
    setNumber(*composite, L"X", 5);
    blur = makeBlur();
    square(1, true, 0, 0, {blur});
    expectAccumulatedTrail("object in a composite");
}

// 残像: after its sub-frames the object itself is drawn over the trail it keeps, so it shows sharp (its
// leading column at full alpha, where the trail alone gives it 1 − w) and its sharp copies fade on
// behind it with the trail.
TEST_F(MotionBlurSceneTest, WithTheAfterimageTheObjectIsDrawnSharpOverItsTrail) {
    blur = makeBlur();
    blur->afterimage.value = 1;
    square(0, true, 0, 0, {blur});
    const Frames frames = plainThenBlurred();
    const std::vector<Image>& plain = frames.plain;
    const Image& blurred = frames.blurred;
    ASSERT_EQ(blurred.width, kW);
    ASSERT_EQ(blurred.height, kH);
    float worst = 0;
    int sharp = 0;
    for (std::uint32_t y = 0; y < kH; ++y) {
        for (std::uint32_t x = 0; x < kW; ++x) {
            float trail = 0;
            for (std::size_t i = 0; i < plain.size(); ++i) {
                const float object = plain[i].at(x, y)[3];
                trail = i == 0 ? object : object * (1 - kWeight) + trail * kWeight;
                trail = object + trail * (1 - object);
            }
            worst = std::max(worst, std::abs(blurred.at(x, y)[3] - trail));
            if (plain.back().at(x, y)[3] > 0.99f) {
                ++sharp;
                EXPECT_GT(blurred.at(x, y)[3], 0.99f) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(sharp, 4);
    EXPECT_LT(worst, 3e-3f);
}

TEST_F(MotionBlurSceneTest, AtResolutionThreeEverySubFrameJoinsTheTrailInTurn) {
    // Three pixels a frame: the sub-frames a third and two thirds of a frame back lie one and two whole
    // pixels behind, so each is the plain frame shifted.
    blur = makeBlur();
    blur->resolution.setValue(3, 0);
    square(0, true, 12, 0, {blur}, 3);
    const Frames frames = plainThenBlurred();
    const std::vector<Image>& plain = frames.plain;
    const Image& blurred = frames.blurred;
    ASSERT_EQ(blurred.width, kW);
    const float w = MotionBlurFilter::weightAt(kLast, 0, 99, 10, 3);
    ASSERT_GT(w, 0.9f);
    // The first frame starts the trail alone; each later frame blends its sub-frames k = 2, 1, 0.
    expectTrail(plain, blurred, w, {2u, 1u, 0u});
}

// Each sub-frame keeps the weight of its own age when older ones give no image (the object shows from
// 40.55 on): at frame 41 the five sub-frames from 40.6 to 41 of a still square build 1 − w⁵ of it over
// the trail that frame 40 left empty, the newest weighted 1 − w as if the others had been drawn.
TEST_F(MotionBlurSceneTest, SubFramesWithoutAnImageLeaveTheOthersTheirWeights) {
    blur = makeBlur();
    blur->resolution.setValue(10, 0);
    blur->interval.setValue(1, 0);
    square(0, false, 0, 0, {blur});
    const Image shown = DrawTest::uniform(2, 2, {1, 1, 1, 1});
    inputs.back()->onInput = [shown](Render::RenderSection& section) -> std::unique_ptr<Media::ResourceBuffer> {
        if (section.time < 40.55) return nullptr;
        return MediaTest::makeBuffer(shown);
    };
    EXPECT_NEAR(renderFrame(40).at(kW / 2, kH / 2)[3], 0, 1e-3f);
    const float w = MotionBlurFilter::weightAt(41, 0, 99, 1, 10);
    ASSERT_GT(w, 0.7f);
    EXPECT_NEAR(renderFrame(41).at(kW / 2, kH / 2)[3], 1 - std::pow(w, 5.0f), 3e-3f);
}

// An object that is there but of no size (a filter before this one left it 0 × 0) counts as one without
// an image: its sub-frames add nothing to the trail, with or without 残像, and nothing fails.
class MotionBlurNoSizeTest : public MotionBlurSceneTest {
protected:
    void expectNoSizeAddsNothing(std::int32_t afterimage) {
        blur = makeBlur();
        blur->resolution.setValue(10, 0);
        blur->interval.setValue(1, 0);
        blur->afterimage.value = afterimage;
        square(0, false, 0, 0, {blur});
        const Image shown = DrawTest::uniform(2, 2, {1, 1, 1, 1});
        inputs.back()->onInput = [shown](Render::RenderSection& section) -> std::unique_ptr<Media::ResourceBuffer> {
            if (section.time < 40.55) return std::make_unique<Media::ResourceBuffer>(0, 0);
            return MediaTest::makeBuffer(shown);
        };
        ::Test::LogCapture log;
        EXPECT_NEAR(renderFrame(40).at(kW / 2, kH / 2)[3], 0, 1e-3f);
        const float w = MotionBlurFilter::weightAt(41, 0, 99, 1, 10);
        // With 残像 the square at frame 41 is drawn sharp over its trail.
        const float expected = afterimage ? 1.0f : 1 - std::pow(w, 5.0f);
        EXPECT_NEAR(renderFrame(41).at(kW / 2, kH / 2)[3], expected, 3e-3f);
        for (const ::Test::LogEntry& e : log.ofType("ERROR")) ADD_FAILURE() << e.place << ": " << e.message;
    }
};

TEST_F(MotionBlurNoSizeTest, SubFramesOfAnImageOfNoSizeAddNothing) { expectNoSizeAddsNothing(0); }
TEST_F(MotionBlurNoSizeTest, WithTheAfterimageAnImageOfNoSizeAddsNothing) { expectNoSizeAddsNothing(1); }

// The sub-frames span the time since the previous rendered frame: rendered every second frame at 分解能
// 2, one pixel a frame, the sub-frame before the current one lies a whole frame (a pixel) back.
TEST_F(MotionBlurSceneTest, EverySecondFrameSpacesTheSubFramesTwiceAsFarApart) {
    blur = makeBlur();
    blur->resolution.setValue(2, 0);
    square(0, true, 12, 0, {blur});
    std::vector<Image> plain;
    blur->interval.setValue(0, 0);
    for (std::int32_t f = kFirst; f <= kLast; f += 2) plain.push_back(renderFrame(f));
    blur->interval.setValue(10, 0);
    Image blurred;
    for (std::int32_t f = kFirst; f <= kLast; f += 2) blurred = renderFrame(f);
    ASSERT_EQ(blurred.width, kW);
    const float w = MotionBlurFilter::weightAt(kLast, 0, 99, 10, 2);
    expectTrail(plain, blurred, w, {1u, 0u});
}

// A script may move 分解能 anywhere: no number and far below the range draw one sub-frame, far above it
// the most the item allows (a wrapping conversion turned 1e12 into one sub-frame and -1e12 into hundreds
// of millions of renders a frame).
TEST_F(MotionBlurSceneTest, AResolutionFarPastTheRangeActsAsTheNearestSoundOne) {
    // Three frames of a square moving 3 pixels a frame, blurred from a fresh trail.
    auto trail = [this](const Effect::MovementBase& resolution) {
        TearDown();
        SetUp();
        blur = makeBlur();
        blur->resolution.assignMovement(resolution);
        blur->interval.setValue(10, 0);
        square(0, true, 12, 0, {blur}, 3);
        Image last;
        for (std::int32_t f = kFirst; f <= kFirst + 2; ++f) last = renderFrame(f);
        return last;
    };
    struct Case {
        double moved, reference;
    };
    for (const Case& c : {Case{1.0e12, 100}, Case{std::numeric_limits<double>::quiet_NaN(), 1}, Case{-1.0e12, 1}}) {
        SCOPED_TRACE(c.moved);
        const FilterTest::FixedMovement script(c.moved), reference(c.reference);
        const Image expected = trail(reference);
        ASSERT_EQ(expected.width, kW);
        EXPECT_TRUE(GpuTest::imagesMatch(trail(script), expected, GpuTest::kHalfAbsolute));
    }
    // Not a trivial match: a hundred sub-frames smooth the trail that one leaves in steps.
    const FilterTest::FixedMovement one(1), hundred(100);
    EXPECT_FALSE(GpuTest::imagesMatch(trail(one), trail(hundred), GpuTest::kHalfAbsolute));
}

// A script may move 間隔 anywhere: no number passes the object through as 0 does, and an infinite value
// trails as the range's end, so that no NaN weight reaches the trail.
TEST_F(MotionBlurSceneTest, AnIntervalThatIsNoNumberOrInfiniteActsAsTheNearestSoundOne) {
    // Three frames of a square moving 3 pixels a frame at 分解能 3.
    auto trail = [this](const Effect::MovementBase& interval) {
        TearDown();
        SetUp();
        blur = makeBlur();
        blur->resolution.setValue(3, 0);
        blur->interval.assignMovement(interval);
        square(0, true, 12, 0, {blur}, 3);
        Image last;
        for (std::int32_t f = kFirst; f <= kFirst + 2; ++f) last = renderFrame(f);
        return last;
    };
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double moved, reference;
    };
    for (const Case& c : {Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{inf, 100}, Case{-inf, 0}}) {
        SCOPED_TRACE(c.moved);
        const FilterTest::FixedMovement script(c.moved), reference(c.reference);
        const Image expected = trail(reference);
        ASSERT_EQ(expected.width, kW);
        EXPECT_TRUE(GpuTest::imagesMatch(trail(script), expected, GpuTest::kHalfAbsolute));
    }
    // Not a trivial match: the longest trail differs from the plain object.
    const FilterTest::FixedMovement none(0), longest(100);
    EXPECT_FALSE(GpuTest::imagesMatch(trail(none), trail(longest), GpuTest::kHalfAbsolute));
}

TEST_F(MotionBlurSceneTest, AFilterObjectBlursTheLayersBelowAndNotThoseAbove) {
    square(0, false, -10, -4);  // still: its trail is itself
    square(1, true, 0, 2);
    blur = makeBlur();
    auto control = scene().createEmptyObject(2, 0, 99);
    control->effects.push_back(make(L"フィルタオブジェクト"));
    control->effects.push_back(blur);
    refreshLanes();
    // Above the filter object, moving too, on rows 2 and 3: drawn sharp over the blurred frame.
    square(3, true, 0, -6);
    expectAccumulatedTrail("filter object", 4);
    const Image frame = renderFrame(kLast + 1);
    // At frame 41 the square above covers columns 16 and 17, fully, and leaves no trail behind.
    EXPECT_NEAR(frame.at(17, 3)[3], 1.0f, 2e-3f);
    EXPECT_NEAR(frame.at(14, 3)[3], 0.0f, 2e-3f);
    // The moving square below does leave one.
    EXPECT_GT(frame.at(14, 11)[3], 0.05f);
}

// A filter object on the first layer has nothing below it: its sub-frames are empty frames, so the
// moving square above it stays sharp and leaves no trail (a layer limit below 0 draws no layer at all).
TEST_F(MotionBlurSceneTest, AFilterObjectOnTheFirstLayerHasNothingBelowToBlur) {
    blur = makeBlur();
    auto control = scene().createEmptyObject(0, 0, 99);
    control->effects.push_back(make(L"フィルタオブジェクト"));
    control->effects.push_back(blur);
    refreshLanes();
    square(1, true, 0, 0);
    const Frames frames = plainThenBlurred();
    ASSERT_EQ(frames.blurred.width, kW);
    // The plain run passes the filter through; the blurred one ends on the same frame.
    EXPECT_TRUE(GpuTest::imagesMatch(frames.blurred, frames.plain.back(), GpuTest::kHalfAbsolute));
    float covered = 0;
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW; ++x) covered += frames.blurred.at(x, y)[3];
    EXPECT_NEAR(covered, 4.0f, 1e-2f);
}

TEST_F(MotionBlurSceneTest, AVramCacheTooSmallForTheTrailShowsThePlainObjectAndWarns) {
    // At 分解能 10 the sub-frames lie behind the moving object: none of them may reach the frame either.
    blur = makeBlur();
    blur->resolution.setValue(10, 0);
    square(0, true, 16, 0, {blur}, 2);
    std::optional<::Test::LogCapture> log;
    const auto [plain, shown] = sharpThenStarved(log);
    EXPECT_TRUE(GpuTest::imagesMatch(shown, plain, GpuTest::kHalfAbsolute));
    std::size_t warned = 0;
    for (const ::Test::LogEntry& entry : log->ofType("WARN"))
        if (entry.message.find("no motion frame buffer") != std::string::npos) ++warned;
    EXPECT_GE(warned, 1u);
}

// As a filter object without room for the trail, each nested render's frame is dropped with the warning
// and the layers below show as they are.
TEST_F(MotionBlurSceneTest, AFilterObjectWithoutRoomForTheTrailShowsTheLayersBelowAndWarns) {
    blur = makeBlur();
    blur->resolution.setValue(3, 0);
    square(0, true, 0, 0, {}, 2);
    auto control = scene().createEmptyObject(1, 0, 99);
    control->effects.push_back(make(L"フィルタオブジェクト"));
    control->effects.push_back(blur);
    refreshLanes();
    std::optional<::Test::LogCapture> log;
    const auto [plain, shown] = sharpThenStarved(log);
    ASSERT_EQ(shown.width, kW);
    EXPECT_TRUE(GpuTest::imagesMatch(shown, plain, GpuTest::kHalfAbsolute));
    // The nested renders' warnings name their callback, which the log window shows as "<lambda>".
    std::size_t inRender = 0, inFilter = 0;
    for (const ::Test::LogEntry& entry : log->ofType("WARN")) {
        if (entry.message.find("no motion frame buffer") == std::string::npos) continue;
        if (entry.place == "Effect::MotionBlurFilter::filterVideo") ++inFilter;
        if (entry.place == "Effect::MotionBlurFilter::preInputVideo::<lambda_2>::operator ()") ++inRender;
    }
    EXPECT_GE(inRender, 3u) << "one for each nested render of the last frame";
    EXPECT_GE(inFilter, 1u);
}

// A new scene size makes a new trail at that size: the frame after the change blurs on from a fresh
// trail, with no warning.
TEST_F(MotionBlurSceneTest, ASceneOfAnotherSizeStartsANewTrail) {
    blur = makeBlur();
    square(0, true, 0, 0, {blur});
    blur->interval.setValue(10, 0);
    for (std::int32_t f = kFirst; f <= kFirst + 3; ++f) renderFrame(f);
    scene().width = 2 * kW;
    ::Test::LogCapture log;
    const Image wide = renderFrame(kFirst + 4);
    ASSERT_EQ(wide.width, 2 * kW);
    EXPECT_EQ(log.count("WARN"), 0u);
    float covered = 0;
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < wide.width; ++x) covered += wide.at(x, y)[3];
    // The fresh trail holds only this frame's sub-frame: 1 − w of the square.
    EXPECT_NEAR(covered, 4.0f * (1 - kWeight), 2e-2f);
}

}  // namespace

// Under a camera control the objects waiting for the camera's drawing are part of the nested renders: a
// filter object's trail holds them, and without 残像 they are not drawn again sharp over it. With 残像 they
// are, over their own trail.
TEST_F(MotionBlurSceneTest, UnderACameraAFilterObjectsTrailHoldsTheCamerasObjectsOnce) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    square(1, true, 0, 2);
    blur = makeBlur();
    auto control = scene().createEmptyObject(2, 0, 99);
    control->effects.push_back(make(L"フィルタオブジェクト"));
    control->effects.push_back(blur);
    refreshLanes();
    expectAccumulatedTrail("without 残像");
    // At frame 41 the square covers columns 16 and 17 of rows 10 and 11; its trail runs to the left.
    const Image trailOnly = renderFrame(kLast + 1);
    EXPECT_LT(trailOnly.at(17, 11)[3], 0.5f);
    EXPECT_GT(trailOnly.at(14, 11)[3], 0.05f);

    blur->afterimage.value = 1;
    plainThenBlurred();
    const Image sharpOnTop = renderFrame(kLast + 1);
    EXPECT_NEAR(sharpOnTop.at(17, 11)[3], 1.0f, 2e-3f);
    EXPECT_GT(sharpOnTop.at(14, 11)[3], 0.05f);
}
