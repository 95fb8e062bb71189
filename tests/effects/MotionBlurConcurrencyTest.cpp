// モーションブラー in a scene that the edit scene shows twice, the copies 30 frames apart: both シーン objects
// walk the same instance in one frame, each at its own time. Each copy keeps its own trail, the one the
// scene shown alone has; under ThreadSanitizer in the concurrency build.

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "SceneDrawingFixture.h"
#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "effects/MotionBlurFilter.h"
#include "effects/SceneLoad.h"
#include "render/CacheService.h"

namespace {

using namespace DrawTest;

constexpr std::uint32_t kInner = 1;

class MotionBlurConcurrencyTest : public SceneDrawing {
protected:
    void SetUp() override {
        SceneDrawing::SetUp();
        Edit::Scene& in = *edit().project.findOrCreateScene(kInner);
        in.width = 48;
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
        scene().videoRate = 30;
        scene().videoScale = 1;
    }
    // Shows the inner scene on layer 0 (upper half) from edit frame `first`: at frame f it shows inner
    // frame f − first.
    void showScene(std::int32_t layer, std::int32_t first) {
        auto object = scene().createEmptyObject(layer, first, first + 99);
        object->effects.push_back(make(L"シーン"));
        object->effects.push_back(make(L"標準描画"));
        dynamic_cast<Effect::SceneLoad&>(*object->effects[0]).scene.value = static_cast<std::int32_t>(kInner);
        setNumber(*object, L"Y", layer == 0 ? -8 : 8);
        refreshLanes();
    }
    // Frames 60 to 67 from a cleared scene-image cache (so that every inner frame is walked); the last.
    Image run() {
        Cache::CacheService::instance()->image.removeIf([](const Cache::ImageCacheKey&) { return true; });
        Image last;
        for (std::int32_t frame = 60; frame <= 67; ++frame) {
            last = renderFrame(frame);
            EXPECT_EQ(last.width, kWidth) << frame;
        }
        return last;
    }
};

TEST_F(MotionBlurConcurrencyTest, AScenesTwoCopiesAtDifferentTimesEachShowTheirOwnTrail) {
    showScene(0, 0);
    const Image first = run();
    scene().clear();
    showScene(1, 30);
    const Image second = run();
    scene().clear();
    showScene(0, 0);
    showScene(1, 30);
    const Image both = run();
    ASSERT_EQ(both.width, kWidth);
    struct Copy {
        const char* name;
        std::uint32_t row;
        const Image& alone;
    };
    for (const Copy& copy : {Copy{"inner frames 60 to 67", kHeight / 2 - 8, first},
                             Copy{"inner frames 30 to 37", kHeight / 2 + 8, second}}) {
        SCOPED_TRACE(copy.name);
        float worst = 0;
        int partial = 0;
        for (std::uint32_t y = copy.row - 4; y <= copy.row + 4; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                worst = std::max(worst, std::abs(both.at(x, y)[0] - copy.alone.at(x, y)[0]));
                const float r = both.at(x, y)[0];
                partial += r > background[0] + 0.05f && r < 0.95f ? 1 : 0;
            }
        }
        EXPECT_LT(worst, 3e-3f);
        // A short trail: the partly covered pixels behind the square, a few, not a smear across the scene.
        EXPECT_GT(partial, 0);
        EXPECT_LT(partial, 20);
    }
}

}  // namespace
