// モーションブラー through the render service on a scene with an object moving one pixel a frame: the
// first frame and a restart equal the plain object, 間隔 0 passes the object through, the trail fades
// behind the moving object, and the weight of the fade.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DrawingFixture.h"
#include "edit/ViewOptions.h"
#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "effects/MotionBlurFilter.h"
#include "render/AnchorList.h"
#include "render/CacheService.h"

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
    const Image plain = frameAt(30, 0);
    // A fresh instance: the first frame rendered starts the trail with weight 0.
    blur->lastTopFrame = std::numeric_limits<std::int32_t>::max();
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
    EXPECT_EQ(blur->skip, 1);
    std::unique_ptr<Media::ResourceBuffer> input = MediaTest::makeBuffer(uniform(4, 4, {1, 1, 1, 1}));
    const Media::ResourceBuffer* const address = input.get();
    std::unique_ptr<Media::ResourceBuffer> out;
    blur->filterVideo(out, section, std::move(input));
    EXPECT_EQ(out.get(), address);
    // Without the free view the filter blurs again (間隔 0 here, so that nothing is queued).
    render->video().cameraFreeView = 0;
    blur->interval.setValue(0, 0);
    blur->preInputVideo(section);
    EXPECT_EQ(blur->skip, 0);
}

}  // namespace
