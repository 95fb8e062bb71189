// シーン through the render service, the image and audio caches and the program's scene hooks: another
// scene's frame drawn as the object's image and its mix played as the object's sound, at the times its
// playback items give; a scene that shows itself renders once, without recursion; the item commands fit
// the object to the scene and show its information.

#include <optional>

#include "DrawingFixture.h"
#include "app/CacheServiceHooks.h"
#include "edit/commands/SceneMenu.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/Movements.h"
#include "effects/SceneLoad.h"
#include "render/AudioTestEffects.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "render/RenderSection.h"
#include "support/LogCapture.h"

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
        App::installSceneAudioHook(render.get());
        Effect::InputMovieEffect::setInformationShower([this](const std::wstring& text) { tooltips.push_back(text); });
    }
    void TearDown() override {
        Effect::InputMovieEffect::setInformationShower({});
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

    // Scene 2: one second of the test ramp (each sample its own number in the scene's sound) played by
    // 音声再生; 30 fps at 48000 Hz like the edit scene.
    void makeSoundScene() {
        for (Edit::Scene* s : {&scene(), edit().project.findOrCreateScene(2).get()}) {
            s->audioRate = 48000;
            s->videoRate = 30;
            s->videoScale = 1;
        }
        Edit::Scene& inner = *edit().project.findScene(2);
        auto object = inner.createEmptyObject(0, 0, 29);
        object->effects.push_back(std::make_shared<AudioTest::RampInput>());
        object->effects.push_back(make(L"音声再生"));
        inner.updateLayerLanes();
    }

    Media::AudioBuffer walkAudio(std::int32_t frame) {
        Media::AudioBuffer block;
        render->audio().renderScene(scene(), frame, block);
        render->audio().objectThread().flush();
        return block;
    }

    // The request of that kind sent inside an edit section, as the setting window and the timeline do.
    bool command(const std::shared_ptr<Edit::Object>& object, std::uint32_t kind, Effect::EffectItem* item) {
        Effect::ItemCommandRequest request;
        request.kind = kind;
        request.object = object;
        request.effect = object->effects[0];
        request.item = item;
        Edit::UpdateSection section = edit().beginUpdateSection();
        request.section = &section;
        return object->effects[0]->itemCommand(request);
    }

    std::optional<System::Singleton<Cache::CacheService>> caches;
    std::vector<std::wstring> tooltips;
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
    EXPECT_DOUBLE_EQ(effect.sourceFacts(&scene()).duration, 15.0 / 30);
    EXPECT_DOUBLE_EQ(effect.sourceFacts(&scene()).frameRate, 30);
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

// The scene being edited may show itself: the shown copy is the scene's background alone (here opaque,
// so it hides the picture below it), the refusal is logged, and the frame comes back.
TEST_F(SceneLoadTest, TheEditedSceneShownInItselfIsItsBackgroundOnly) {
    Edit::Scene& inner = makeInnerScene(columns());
    auto self = inner.createEmptyObject(1, 0, 99);
    self->effects.push_back(make(L"シーン"));
    self->effects.push_back(make(L"標準描画"));
    for (Effect::EffectItem* item : self->effects[0]->items)
        if (auto* s = dynamic_cast<Effect::EffectItemScene*>(item)) s->value = 1;
    inner.updateLayerLanes();
    edit().switchScene(1, false);
    ASSERT_EQ(scene().id, 1u);
    ::Test::LogCapture log;
    EXPECT_TRUE(imagesMatch(renderFrame(6), uniform(8, 4, {1, 0, 0, 1}), kHalfRelative));
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "recursive scene. index=1 num=1");
}

// A scene shows a second one, which shows a third: both render normally. The third showing the second
// gets only the second's background, however far into the second it looks.
TEST_F(SceneLoadTest, AChainOfScenesStopsWhereItWouldShowAnEnclosingScene) {
    makeInnerScene(columns());  // scene 1: red, the picture from frame 5 on
    Edit::Scene& third = *edit().project.findOrCreateScene(2);
    third.width = 8;
    third.height = 4;
    third.background = {0, 0, 1, 1};
    auto back = third.createEmptyObject(0, 0, 99);
    back->effects.push_back(make(L"シーン"));
    back->effects.push_back(make(L"標準描画"));
    for (Effect::EffectItem* item : back->effects[0]->items)
        if (auto* s = dynamic_cast<Effect::EffectItemScene*>(item)) s->value = 1;
    setNumber(*back, L"再生速度", 200, 0);  // frame 12 of scene 1, where its picture shows
    setNumber(*back, L"拡大率", 50);
    third.updateLayerLanes();
    Edit::Scene& second = *edit().project.findScene(1);
    auto onward = second.createEmptyObject(1, 0, 99);
    onward->effects.push_back(make(L"シーン"));
    onward->effects.push_back(make(L"標準描画"));
    for (Effect::EffectItem* item : onward->effects[0]->items)
        if (auto* s = dynamic_cast<Effect::EffectItemScene*>(item)) s->value = 2;
    second.updateLayerLanes();
    addSceneObject(0, 1);
    ::Test::LogCapture log;
    const Image shownThird = placedOver(uniform(8, 4, {0, 0, 1, 1}), uniform(4, 2, {1, 0, 0, 1}), 2, 1);
    const Image got = renderFrame(6);
    ASSERT_EQ(got.width, kWidth);
    // The third scene covers the second; only the inside of each pixel block is compared, away from the
    // edges that the halved image's filtering softens.
    for (const auto& [x, y] : {std::pair{29, 16}, {34, 16}, {31, 17}, {32, 18}, {28, 19}, {35, 19}})
        EXPECT_EQ(pixelOf(got, x, y), pixelOf(shownThird, x - 28, y - 16)) << x << "," << y;
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "recursive scene. index=1 num=3");
}

TEST_F(SceneLoadTest, PlaybackTimesComeFromTheMediaTimeFunctions) {
    makeInnerScene(columns());  // 15 frames: 0.5 s
    auto object = addSceneObject(0, 1);
    auto& effect = dynamic_cast<Effect::SceneLoad&>(*object->effects[0]);
    ASSERT_TRUE(effect.updateSourceInfo(&scene()));
    const double none = effect.sourceFacts(&scene()).duration + 1.0;  // the audio time that plays nothing
    const struct {
        double speed;
        bool loop;
        double rangeStart, rangeEnd;  // 再生範囲 points; an end of 0 is the scene's end
        std::int32_t frame;
        double video, audio;
    } cases[] = {
        {100, false, 0, 0, 3, 0.1, 0.1},
        {50, false, 0, 0, 6, 0.1, 0.1},
        {100, false, 0, 0, 20, 0.5, none},  // past the scene's end: its last picture, no sound
        {100, true, 0, 0, 16, 1.0 / 30, 1.0 / 30},
        {-100, false, 0, 0, 0, 14.0 / 30, 14.0 / 30},  // backwards from the last frame
        {-100, false, 0, 0, 20, 0, none},
        {100, false, 0.1, 0.3, 0, 0.1, 0.1},
        {100, false, 0.1, 0.3, 9, 0.3, none},
        {100, true, 0.1, 0.3, 9, 0.2, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " loop " << c.loop << " range " << c.rangeStart
                                        << ".." << c.rangeEnd << " frame " << c.frame);
        effect.speed.setValue(c.speed, 0);
        effect.loop.value = c.loop;
        effect.position.setPointCount(2);
        effect.position.setValue(c.rangeStart, 0);
        effect.position.setValue(c.rangeEnd, 1);
        Render::RenderSection section;
        section.scene = &scene();
        section.frame = c.frame;
        section.time = c.frame;
        section.setCurrentObject(object);
        EXPECT_NEAR(effect.getVideoTime(section), c.video, 1e-9);
        EXPECT_NEAR(effect.getAudioTime(section), c.audio, 1e-9);
    }
}

TEST_F(SceneLoadTest, PlaysTheScenesSoundForwardsAtHalfSpeedAndBackwards) {
    makeSoundScene();
    auto object = scene().createEmptyObject(0, 0, 99);
    object->effects.push_back(make(L"シーン"));
    object->effects.push_back(make(L"映像再生"));
    auto& effect = dynamic_cast<Effect::SceneLoad&>(*object->effects[0]);
    effect.scene.value = 2;
    refreshLanes();
    const struct {
        const char* what;
        double speed;
        std::int32_t frame;
        double first, step;  // the scene's sample at the frame's first sample, scene samples per sample
    } cases[] = {
        {"forwards", 100, 3, 4800, 1},
        {"at half speed", 50, 6, 4800, 0.5},
        {"backwards from the scene's last sample", -100, 3, 47999 - 4800, -1},
        {"backwards, the last frame", -100, 29, 1599, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        effect.speed.setValue(c.speed, 0);
        const Media::AudioBuffer block = walkAudio(c.frame);
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i : {0u, 1u, 2u, 1599u}) {
            const double expected = c.first + c.step * i;
            EXPECT_NEAR(block.getChannel(0)[i], expected, 1e-2) << "sample " << i;
            EXPECT_NEAR(block.getChannel(1)[i], -expected, 1e-2) << "sample " << i;
        }
    }
    // Past the scene's second, and with no scene, the object is silent.
    for (std::int32_t id : {2, 0}) {
        SCOPED_TRACE(id);
        effect.speed.setValue(100, 0);
        effect.scene.value = id;
        const Media::AudioBuffer block = walkAudio(id ? 35 : 3);
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i = 0; i < block.samples; ++i) ASSERT_EQ(block.getChannel(0)[i], 0.0f) << i;
    }
}

TEST_F(SceneLoadTest, ItemCommandsFitTheObjectAndShowTheScenesInformation) {
    Edit::Scene& inner = makeInnerScene(columns());  // last frame 14
    inner.name = L"inner";
    auto object = addSceneObject(0, 1);
    auto& effect = dynamic_cast<Effect::SceneLoad&>(*object->effects[0]);
    // Choosing the scene fits the object to its 15 frames; half speed doubles that.
    EXPECT_TRUE(command(object, Effect::ItemCommandRequest::ItemChanged, &effect.scene));
    EXPECT_EQ(object->end - object->start + 1, 15);
    effect.speed.setValue(50, 0);
    EXPECT_TRUE(command(object, Effect::ItemCommandRequest::ItemChanged, &effect.speed));
    EXPECT_EQ(object->end - object->start + 1, 30);
    EXPECT_TRUE(command(object, Effect::ItemCommandRequest::ItemInformation, &effect.scene));
    ASSERT_EQ(tooltips.size(), 1u);
    EXPECT_EQ(tooltips[0], Edit::SceneMenu::getInfoText(inner));
    EXPECT_EQ(tooltips[0].substr(0, 6), L"inner\n");
    // A scene id that names no scene changes nothing and has no information.
    effect.scene.value = 7;
    EXPECT_FALSE(command(object, Effect::ItemCommandRequest::ItemChanged, &effect.scene));
    EXPECT_EQ(object->end - object->start + 1, 30);
    EXPECT_FALSE(command(object, Effect::ItemCommandRequest::ItemInformation, &effect.scene));
    EXPECT_EQ(tooltips.size(), 1u);
}

// The scene preview's link: a frame of the shown scene becomes the time into the object that shows it, only
// while the object plays a fixed range at one forward speed.
TEST_F(SceneLoadTest, AFrameOfTheShownSceneMapsToTheTimeIntoTheObject) {
    Edit::Scene& inner = makeInnerScene(columns());  // 30 fps: frame 15 is 0.5 s
    auto object = addSceneObject(0, 1);
    auto& effect = dynamic_cast<Effect::SceneLoad&>(*object->effects[0]);
    const Effect::MovementBase& linear = Effect::Movements::find(L"直線移動");
    const struct {
        const char* name;
        double start, end, speed;
        const Effect::MovementBase *positionMovement, *speedMovement;
        std::optional<double> time;
    } cases[] = {
        {"at normal speed", 0.2, 1, 100, &Effect::Movements::movieRange(), &Effect::Movements::noMove(), 0.3},
        {"at half speed", 0.2, 1, 50, &Effect::Movements::movieRange(), &Effect::Movements::noMove(), 0.6},
        {"on the range's ends", 0.5, 0.5, 100, &Effect::Movements::movieRange(), &Effect::Movements::noMove(), 0},
        {"before the range", 0.6, 1, 100, &Effect::Movements::movieRange(), &Effect::Movements::noMove(), {}},
        {"after the range", 0.1, 0.4, 100, &Effect::Movements::movieRange(), &Effect::Movements::noMove(), {}},
        {"backwards", 0, 1, -100, &Effect::Movements::movieRange(), &Effect::Movements::noMove(), {}},
        {"standing still", 0, 1, 0, &Effect::Movements::movieRange(), &Effect::Movements::noMove(), {}},
        {"a moving speed", 0, 1, 100, &Effect::Movements::movieRange(), &linear, {}},
        {"a moving position", 0, 1, 100, &linear, &Effect::Movements::noMove(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effect.position.assignMovement(*c.positionMovement);
        effect.position.setPointCount(2);
        effect.position.setValue(c.start, 0);
        effect.position.setValue(c.end, 1);
        effect.speed.assignMovement(*c.speedMovement);
        effect.speed.setPointCount(2);
        effect.speed.setValue(c.speed, 0);
        effect.speed.setValue(c.speed, 1);
        double time = -1;
        ASSERT_EQ(effect.getReferenceSceneTime(inner, 15, time), c.time.has_value());
        if (c.time) {
            EXPECT_NEAR(time, *c.time, 1e-9);
        }
    }
}

}  // namespace
