// Scenes that meet themselves through the program's caches and scene hooks. The edit scene shows scene
// 1; scene 1 holds a シーン object that plays scene 1's own sound, or a マスク whose source is scene 1.
// The inner use finds its own render still pending: it must get nothing at once instead of waiting for
// itself, and the frame must come back with the rest of the scene. Each render runs with a time limit;
// they run under ThreadSanitizer in the concurrency build.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "DrawingFixture.h"
#include "app/CacheServiceHooks.h"
#include "effect/EffectItemMaskSelect.h"
#include "effects/MaskFilter.h"
#include "effects/SceneLoad.h"
#include "render/AudioTestEffects.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

constexpr std::uint32_t kInner = 1;

// Waits for a render with a limit; a render that hangs cannot be unwound (its threads wait for ever), so
// the test program ends there with a failure.
template <typename T>
T within(std::future<T> result, const char* what) {
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: %s did not finish within 30 s\n", what);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    return result.get();
}

class SelfSceneConcurrencyTest : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        caches.emplace();
        App::installSceneImageHook(render.get());
        App::installSceneAudioHook(render.get());
        for (Edit::Scene* s : {&scene(), edit().project.findOrCreateScene(kInner).get()}) {
            s->audioRate = 48000;
            s->videoRate = 30;
            s->videoScale = 1;
        }
        inner().width = 8;
        inner().height = 4;
        inner().background = {1, 0, 0, 1};
    }
    void TearDown() override {
        Cache::CacheHooks::instance().reset();
        render.reset();
        caches.reset();
        Drawing::TearDown();
    }

    Edit::Scene& inner() { return *edit().project.findScene(kInner); }

    // A シーン object showing the inner scene, with the given output.
    std::shared_ptr<Edit::Object> addSceneObject(Edit::Scene& in, std::int32_t layer, const wchar_t* output) {
        auto object = in.createEmptyObject(layer, 0, 99);
        object->effects.push_back(make(L"シーン"));
        object->effects.push_back(make(output));
        dynamic_cast<Effect::SceneLoad&>(*object->effects[0]).scene.value = static_cast<std::int32_t>(kInner);
        in.updateLayerLanes();
        refreshLanes();
        return object;
    }

    std::unique_ptr<Media::AudioBuffer> requestAudio(std::int32_t frame) {
        auto done = std::make_shared<std::promise<std::unique_ptr<Media::AudioBuffer>>>();
        render->audio().requestRenderingAudio(
            Render::kTaskOther, scene().id, frame,
            [done](std::int32_t, Media::AudioBuffer& block) { done->set_value(block.clone()); });
        return within(done->get_future(), "the audio frame");
    }

    Image requestFrame(std::int32_t frame) {
        return within(std::async(std::launch::async, [this, frame] { return renderFrame(frame); }), "the video frame");
    }

    std::optional<System::Singleton<Cache::CacheService>> caches;
};

TEST_F(SelfSceneConcurrencyTest, ASceneThatPlaysItsOwnSoundMixesTheRestOfItself) {
    // Scene 1: the ramp (each sample its own number) on layer 0 and itself on layer 1.
    auto ramp = inner().createEmptyObject(0, 0, 29);
    ramp->effects.push_back(std::make_shared<AudioTest::RampInput>());
    ramp->effects.push_back(make(L"音声再生"));
    addSceneObject(inner(), 1, L"映像再生");
    addSceneObject(scene(), 0, L"映像再生");
    for (std::int32_t frame : {3, 4}) {
        const std::unique_ptr<Media::AudioBuffer> mixed = requestAudio(frame);
        const Media::AudioBuffer& block = *mixed;
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i : {0u, 1u, 1599u}) {
            const float expected = static_cast<float>(frame * 1600 + i);
            EXPECT_NEAR(block.getChannel(0)[i], expected, 1e-2) << "frame " << frame << " sample " << i;
            EXPECT_NEAR(block.getChannel(1)[i], -expected, 1e-2) << "frame " << frame << " sample " << i;
        }
    }
}

TEST_F(SelfSceneConcurrencyTest, ASceneMaskedByItselfDrawsUnmasked) {
    // Scene 1: a picture with a マスク on layer 0; the edit scene shows scene 1.
    auto object = inner().createEmptyObject(0, 0, 99);
    auto input = std::make_shared<PictureInput>(columns());
    inputs.push_back(input);
    object->effects.push_back(input);
    object->effects.push_back(make(L"標準描画"));
    auto mask = std::dynamic_pointer_cast<Effect::MaskFilter>(make(Effect::MaskFilter::registryName));
    ASSERT_NE(mask, nullptr);
    object->effects.push_back(mask);
    inner().updateLayerLanes();
    addSceneObject(scene(), 0, L"標準描画");

    // A mask scene that does not exist leaves the picture as it is: so must the scene itself, whose
    // frame is the render in progress.
    mask->mask.scene = 7;
    const Image unmasked = requestFrame(6);
    caches->instance()->image.removeIf([](const Cache::ImageCacheKey&) { return true; });
    mask->mask.scene = static_cast<std::int32_t>(kInner);
    const Image self = requestFrame(6);
    ASSERT_FALSE(self.pixels.empty());
    EXPECT_TRUE(imagesMatch(self, unmasked, kHalfRelative));
    const Image inner8x4 = placedOver(uniform(8, 4, {1, 0, 0, 1}), columns(), 2, 1);
    EXPECT_TRUE(imagesMatch(self, placedOver(backgroundImage(), inner8x4, 28, 16), kHalfRelative));
}

}  // namespace
