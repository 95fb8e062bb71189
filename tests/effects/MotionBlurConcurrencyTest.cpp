// モーションブラー in a scene that the edit scene shows twice: both シーン objects walk the same instance in
// one frame, and the tasks each walk queued keep their own weight while the other walk runs. Frames in
// sequence come back with the trail in both copies; under ThreadSanitizer in the concurrency build.

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "DrawingFixture.h"
#include "app/CacheServiceHooks.h"
#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "effects/MotionBlurFilter.h"
#include "effects/SceneLoad.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"

namespace {

using namespace DrawTest;

constexpr std::uint32_t kInner = 1;

class MotionBlurConcurrencyTest : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        caches.emplace();
        App::installSceneImageHook(render.get());
        Edit::Scene& in = *edit().project.findOrCreateScene(kInner);
        in.width = 16;
        in.height = 8;
        in.videoRate = 30;
        in.videoScale = 1;
        in.background = {0, 0, 0, 0};
        // A white square crossing the inner scene one pixel a frame, blurred along its way.
        auto moving = in.createEmptyObject(0, 0, 99);
        moving->effects.push_back(std::make_shared<PictureInput>(uniform(2, 2, {1, 1, 1, 1})));
        moving->effects.push_back(make(L"標準描画"));
        moving->effects.push_back(make(Effect::MotionBlurFilter::registryName));
        for (Effect::EffectItem* item : moving->effects.at(1)->items) {
            if (item->name != L"X") continue;
            auto* x = dynamic_cast<Effect::EffectItemNumber*>(item);
            x->setMovement(Effect::Movements::find(L"直線移動"), moving->getObjectFrames());
            x->setValue(-50, 0);
            x->setValue(49, 1);
        }
        in.updateLayerLanes();
        // The edit scene shows the inner scene twice, side by side.
        for (std::int32_t layer : {0, 1}) {
            auto object = scene().createEmptyObject(layer, 0, 99);
            object->effects.push_back(make(L"シーン"));
            object->effects.push_back(make(L"標準描画"));
            dynamic_cast<Effect::SceneLoad&>(*object->effects[0]).scene.value = static_cast<std::int32_t>(kInner);
            setNumber(*object, L"Y", layer == 0 ? -8 : 8);
        }
        refreshLanes();
    }
    void TearDown() override {
        Cache::CacheHooks::instance().reset();
        render.reset();
        caches.reset();
        Drawing::TearDown();
    }
    std::optional<System::Singleton<Cache::CacheService>> caches;
};

TEST_F(MotionBlurConcurrencyTest, AScenesTwoCopiesEachShowTheTrail) {
    Image last;
    for (std::int32_t frame = 45; frame <= 52; ++frame) {
        last = renderFrame(frame);
        ASSERT_EQ(last.width, kWidth) << frame;
    }
    // Both copies show the square and, behind it, the partly covered pixels of its trail (the square
    // itself lies on whole pixels, so only the trail gives values between).
    for (const std::uint32_t row : {kHeight / 2 - 8, kHeight / 2 + 8}) {
        float brightest = 0;
        int partial = 0;
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const float r = last.at(x, row)[0];
            brightest = std::max(brightest, r);
            partial += r > background[0] + 0.05f && r < 0.95f ? 1 : 0;
        }
        EXPECT_GT(brightest, 0.95f) << row;
        EXPECT_GT(partial, 0) << row;
    }
}

}  // namespace
