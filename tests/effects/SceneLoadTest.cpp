// シーン through the render service, the image cache and the program's scene-image hook: another scene's
// frame drawn as the object's image, at the time its playback items give; a scene that shows itself
// renders once, without recursion.

#include "DrawingFixture.h"
#include "app/CacheServiceHooks.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effects/SceneLoad.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class SceneLoadTest : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        // Before the effects are made: they hold the cache service of the time.
        caches.emplace();
        App::installSceneImageHook(render.get());
    }
    void TearDown() override {
        Cache::CacheHooks::instance().reset();
        render.reset();
        caches.reset();
        Drawing::TearDown();
    }

    std::shared_ptr<Edit::Object> addSceneObject(std::int32_t layer, std::uint32_t id) {
        auto object = scene().createEmptyObject(layer, 0, 99);
        object->effects.push_back(make(L"シーン"));
        object->effects.push_back(make(L"標準描画"));
        for (Effect::EffectItem* item : object->effects[0]->items)
            if (auto* s = dynamic_cast<Effect::EffectItemScene*>(item)) s->value = static_cast<std::int32_t>(id);
        refreshLanes();
        return object;
    }

    // Scene 1: 8 × 4, opaque red, the picture in its middle from frame 5 to its last frame, 14.
    Edit::Scene& makeInnerScene(const Image& image) {
        Edit::Scene& inner = *edit().project.findOrCreateScene(1);
        inner.width = 8;
        inner.height = 4;
        inner.background = {1, 0, 0, 1};
        auto object = inner.createEmptyObject(0, 5, 14);
        auto input = std::make_shared<PictureInput>(image);
        inputs.push_back(input);
        object->effects.push_back(input);
        object->effects.push_back(make(L"標準描画"));
        inner.updateLayerLanes();
        return inner;
    }

    std::optional<System::Singleton<Cache::CacheService>> caches;
};

TEST_F(SceneLoadTest, ShowsTheOtherScenesFrameAtThePlaybackTime) {
    const Image picture = columns();
    makeInnerScene(picture);
    auto object = addSceneObject(0, 1);
    const Image red = uniform(8, 4, {1, 0, 0, 1});
    const Image shown = placedOver(red, picture, 2, 1);
    struct Case {
        double speed;
        bool loop;
        std::int32_t frame;
        bool picture;  // the scene's frame is 5 or later
    };
    const Case cases[] = {
        {100, false, 0, false},   {100, false, 5, true},  {100, false, 40, true},  // the last frame stays
        {50, false, 8, false},    {50, false, 10, true},  {100, true, 16, false},  // 16 folds to 1
        {100, true, 20, true},    {-100, false, 0, true},                          // backwards from 14
        {-100, false, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " loop " << c.loop << " frame " << c.frame);
        setNumber(*object, L"再生速度", c.speed, 0);
        for (Effect::EffectItem* item : object->effects[0]->items)
            if (auto* check = dynamic_cast<Effect::EffectItemCheck*>(item)) check->value = c.loop;
        EXPECT_TRUE(imagesMatch(renderFrame(c.frame), placedOver(backgroundImage(), c.picture ? shown : red, 28, 16),
                                kHalfRelative));
    }
}

TEST_F(SceneLoadTest, FactsComeFromTheScene) {
    Edit::Scene& inner = makeInnerScene(columns());
    auto object = addSceneObject(0, 1);
    auto& effect = dynamic_cast<Effect::SceneLoad&>(*object->effects[0]);
    ASSERT_TRUE(effect.updateSourceInfo(&scene()));
    EXPECT_DOUBLE_EQ(effect.duration, 15.0 / 30);
    EXPECT_DOUBLE_EQ(effect.frameRate, 30);
    EXPECT_EQ(effect.getSourceSize(), 4u * 65536 + 8);
    EXPECT_TRUE(effect.isReferenceScene(inner));
    EXPECT_FALSE(effect.isReferenceScene(scene()));
    auto missing = addSceneObject(1, 7);
    auto& none = dynamic_cast<Effect::SceneLoad&>(*missing->effects[0]);
    EXPECT_FALSE(none.updateSourceInfo(&scene()));
    EXPECT_EQ(none.getSourceSize(), 0u);
}

TEST_F(SceneLoadTest, ASceneThatShowsItselfIsRenderedOnceWithoutHanging) {
    Edit::Scene& inner = makeInnerScene(columns());
    auto object = inner.createEmptyObject(1, 0, 99);
    object->effects.push_back(make(L"シーン"));
    object->effects.push_back(make(L"標準描画"));
    for (Effect::EffectItem* item : object->effects[0]->items)
        if (auto* s = dynamic_cast<Effect::EffectItemScene*>(item)) s->value = 1;
    inner.updateLayerLanes();
    addSceneObject(0, 1);
    // The inner scene meets its own frame still being rendered and shows nothing for it: its background
    // and picture are all there is, and the render comes back.
    const Image inner8x4 = placedOver(uniform(8, 4, {1, 0, 0, 1}), columns(), 2, 1);
    EXPECT_TRUE(imagesMatch(renderFrame(6), placedOver(backgroundImage(), inner8x4, 28, 16), kHalfRelative));
}

}  // namespace
