// An item moved by a track-bar script keeps the value a render shows when the timeline adds a point on it or
// splits its object: the script reads the object's own times and the scene's frame rate there as well.
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "ProgramFixture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/EditCommand.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementDefine.h"
#include "render/RenderSection.h"

namespace {

using namespace AppTest;
using Item = Effect::EffectItemNumber;

// Seconds into the object, the scene's rate, and the seconds of the object's last point.
constexpr const char* kScript =
    "return obj.getpoint('time') * 100 + obj.getpoint('framerate') + obj.getpoint('time', 1)\n";

Item& xOf(const Edit::Object& object) {
    for (const auto& effect : object.effects)
        if (Effect::EffectItem* item = effect->findItem(L"X")) return item->to<Item>();
    throw std::runtime_error("no X item");
}

// The value the render walk gives the item at a frame: the section holds the scene and the object.
double renderedAt(Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object, std::int32_t frame) {
    Render::RenderSection section;
    section.scene = &scene;
    section.frame = frame;
    section.time = frame;
    section.setCurrentObject(object);
    return xOf(*object).getValue(section);
}

TEST_F(ProgramLifecycleTest, AScriptMovedItemKeepsItsRenderedValueWhenAPointIsAddedOrTheObjectSplit) {
    dir.write("data/Script/clock.tra2", kScript);
    dir.write("data/module.ini", "[clock.tra2]\r\ntrust=1\r\n");
    std::optional<double> rendered, stored, renderedAtSplit, splitStart;
    Probe::begin = [&] {
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        Edit::Scene& scene = *edit.currentScene;
        scene.videoRate = 60;
        scene.videoScale = 1;
        const std::shared_ptr<Edit::Object> object = scene.createObject(L"図形", 0, 20, 139);
        ASSERT_NE(object, nullptr);
        Item& x = xOf(*object);
        x.setMovement(*Effect::EffectService::instance()->findMovement(L"clock").movement, object->getObjectFrames());

        // At frame 50: 0.5 s in, 60 fps, the last point at 119 / 60 s.
        rendered = renderedAt(scene, object, 50);
        Edit::EditCommand::createSection(object, 50);
        if (x.values().size() == 3) stored = x.values()[1] / static_cast<double>(x.scale());

        renderedAtSplit = renderedAt(scene, object, 80);
        scene.setFocusObjectValue(object);
        Edit::EditCommand::splitObject(80);
        if (const std::shared_ptr<Edit::Object> right = scene.getFocusObject(); right && right != object)
            splitStart = xOf(*right).values().front() / static_cast<double>(xOf(*right).scale());
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_TRUE(rendered && renderedAtSplit);
    EXPECT_NEAR(*rendered, 50 + 60 + 119.0 / 60, 1e-6);
    ASSERT_TRUE(stored) << "no point was added";
    EXPECT_NEAR(*stored, *rendered, 0.05);
    ASSERT_TRUE(splitStart) << "the object was not split";
    EXPECT_NEAR(*splitStart, *renderedAtSplit, 0.05);
}

}  // namespace
