// The walk's layer targets: the position of the object a visible layer shows, and no target for a hidden
// layer, a disabled or audio-only object, a time control (which has no output view) or an empty layer.

#include <gtest/gtest.h>

#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Scene.h"
#include "effects/TimeControl.h"
#include "media/RenderBuffer.h"
#include "render/LayerTargets.h"
#include "render/RenderSection.h"
#include "render/RenderTestEffects.h"

namespace {

// The scene is built with 0-based layers but queried with 1-based numbers, so the object placed on
// layer 5 is looked up as layer 6. Each drawn object gets its own x, which shows whose position
// came back.
TEST(LayerTargetsTest, VisibleEnabledVideoObjectsAreTargets) {
    RenderTest::gpu();
    Edit::Scene scene(0, 0);
    RenderTest::Calls calls;
    auto placed = [&](std::int32_t layer, float x) {
        auto object = RenderTest::addDrawnObject(scene, calls, "o", layer, 0, 50);
        // The cast is unchecked: it relies on addDrawnObject putting a RecordingEffect at index 1.
        std::static_pointer_cast<RenderTest::RecordingEffect>(object->effects[1])->viewX = x;
        return object;
    };
    placed(0, 12);
    // Only the first effect is disabled, and that alone must keep the whole object from being a
    // target.
    placed(1, 34)->effects.front()->disable = 1;
    placed(2, 56);
    // The object here stays enabled, so only the layer's flag can rule it out.
    scene.getLayerLane(2).layer->hide = 1;
    auto audio = scene.createEmptyObject(3, 0, 50);
    RenderTest::addEffect(*audio, calls, "a", Effect::EffectBase::kInput, Effect::EffectBase::kAudio);
    auto timed = scene.createEmptyObject(4, 0, 50);
    timed->effects.push_back(std::make_shared<Effect::TimeControl>());
    placed(5, 78);

    Media::RenderBuffer target;
    target.width = 64;
    target.height = 36;
    Render::RenderSection section;
    section.scene = &scene;
    section.view.target = &target;
    const Render::LayerTargets targets(section);
    Effect::FrameContext context;
    context.frame = 10;
    context.time = 10;
    const struct {
        const char* name;
        std::int32_t layer;  // 1-based
        bool found;
        double x;
    } cases[] = {
        {"visible", 1, true, 12},     {"disabled", 2, false, 0},           {"hidden layer", 3, false, 0},
        {"audio only", 4, false, 0},  {"time control", 5, false, 0},       {"after the time control", 6, true, 78},
        {"empty layer", 9, false, 0}, {"layer 0 names none", 0, false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a lookup that reports success without writing the position fails
        // below.
        std::array<double, 3> position{-1, -1, -1};
        EXPECT_EQ(targets.findLayerPosition(c.layer, context, position), c.found) << c.name;
        if (c.found) {
            EXPECT_DOUBLE_EQ(position[0], c.x) << c.name;
        }
    }
    // The same targets are asked again: layer 1 was found at frame 10, but its object ends at 50.
    context.frame = 60;  // past every object
    std::array<double, 3> position{};
    EXPECT_FALSE(targets.findLayerPosition(1, context, position));
}

}  // namespace
