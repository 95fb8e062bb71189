/*
 * Answers the Edit menu's enable questions and carries out its frame range, focus and toggle
 * commands. The answers are worked out from the current scene at each call: its target objects,
 * cursor frame, frame range and focus, with no state kept here. Changes go out through the edit
 * service, the timeline or EditCommand. Without a scene the tests return false and the commands
 * return early.
 */
#include "menu/EditMenuRules.h"

#include <vector>

#include "component/EditComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/EditCommand.h"
#include "effect/EffectBase.h"
#include "system/Singleton.h"

namespace Menu::EditRules {

namespace {

Edit::EditService* edit() { return System::Singleton<Edit::EditService>::instance(); }

std::vector<std::shared_ptr<Edit::Object>> targets() {
    const Edit::Scene* scene = currentScene();
    return scene ? Edit::getTargetObjects(*scene) : std::vector<std::shared_ptr<Edit::Object>>();
}

// Stops at the first target that passes, so one suitable object among several is enough. No
// targets gives false.
template <typename Test>
bool anyTarget(Test test) {
    for (const auto& object : targets())
        if (test(*object)) return true;
    return false;
}

void setRange(std::int32_t start, std::int32_t end) {
    if (Component::EditComponent* timeline = System::Singleton<Component::EditComponent>::instance())
        timeline->setSelectFrameRange(start, end);
}

// Does nothing for a null object, which lets focusPreviousObject pass on an empty result.
void focusAndMove(const std::shared_ptr<Edit::Object>& object) {
    Edit::EditService* service = edit();
    if (!service || !object) return;
    service->setFocusObject(object);
    service->setCurrentFrame(object->start);
}

// Hands back the focus through the parameter and its lane as the result. A non-null lane
// guarantees a non-null focus, which the callers rely on when they read its start or end. The
// layer is range-checked before it is used as an index.
const Edit::LayerLane* focusLane(const Edit::Scene& scene, std::shared_ptr<Edit::Object>& focus) {
    focus = scene.getFocusObject();
    if (!focus || focus->layer < 0 || focus->layer >= scene.getLaneCount()) return nullptr;
    return &scene.getLayerLane(focus->layer);
}

}  // namespace

// A plain pointer that shares no ownership: use it within the call and do not store it.
Edit::Scene* currentScene() {
    Edit::EditService* service = edit();
    return service ? service->getCurrentScene().get() : nullptr;
}

bool hasTargets() { return !targets().empty(); }

// Negative means unset, so frame 0 is a valid end. A range with only one end set does not count.
bool hasFrameRange() {
    const Edit::Scene* scene = currentScene();
    return scene && scene->selectFrameStart >= 0 && scene->selectFrameEnd >= 0;
}

bool canSplitAtCursor() {
    const Edit::Scene* scene = currentScene();
    if (!scene) return false;
    const std::int32_t frame = scene->getCursorFrame();
    return anyTarget([frame](const Edit::Object& object) { return Edit::SplitCommands::canSplitAt(object, frame); });
}

bool canCreateSectionAtCursor() {
    const Edit::Scene* scene = currentScene();
    if (!scene) return false;
    const std::int32_t frame = scene->getCursorFrame();
    return anyTarget(
        [frame](const Edit::Object& object) { return Edit::ObjectCommands::canCreateSectionAt(object, frame); });
}

bool canDeleteSectionAtCursor() {
    const Edit::Scene* scene = currentScene();
    if (!scene) return false;
    const std::int32_t frame = scene->getCursorFrame();
    // The point must stand at the cursor, and the sections from there to the end must leave room for a
    // point: an object whose tail is packed with one-frame sections offers no removal from the bar.
    return anyTarget([frame](const Edit::Object& object) {
        return Edit::ObjectCommands::canDeleteSectionAt(object, frame) && object.canAddSection(frame);
    });
}

// Text editing needs exactly one target, and that target must yield a text item.
bool canEditText() {
    const auto list = targets();
    return list.size() == 1 && Edit::ViewCommands::findTextTarget(list.front()).item != nullptr;
}

void setRangeStartAtCursor() {
    if (const Edit::Scene* scene = currentScene()) setRange(scene->getCursorFrame(), -1);
}

void setRangeEndAtCursor() {
    if (const Edit::Scene* scene = currentScene()) setRange(-1, scene->getCursorFrame());
}

void clearRange() {
    // The second test catches a half-set range: with start 30 and end -1, hasFrameRange is false
    // but there is still something to clear. With both ends negative the timeline is not called.
    if (hasFrameRange() ||
        (currentScene() && (currentScene()->selectFrameStart >= 0 || currentScene()->selectFrameEnd >= 0)))
        setRange(-1, -1);
}

// Moves the focus to the next layer that has an object under the cursor, wrapping round. With last
// used layer 3 and the focus under the cursor on layer 2, it tries layers 3, 0, 1 and then 2.
void cycleFocusAtCursor() {
    Edit::EditService* service = edit();
    const Edit::Scene* scene = currentScene();
    if (!service || !scene) return;
    const std::int64_t layers = std::int64_t{scene->lastUsedLayer} + 1;
    // No used layers would make the modulo below divide by zero.
    if (layers < 1) return;
    const std::int64_t frame = scene->getCursorFrame();
    const std::shared_ptr<Edit::Object> focus = scene->getFocusObject();
    std::int64_t first = 0;
    // The search starts after the focus only if the focus covers the cursor, otherwise at layer 0.
    // A focus on the last layer gives a start equal to the count, which the modulo turns into 0.
    if (focus && focus->layer >= 0 && focus->start <= frame && frame <= focus->end) first = focus->layer + 1;
    for (std::int64_t step = 0; step < layers; ++step) {
        const auto layer = static_cast<std::int32_t>((first + step) % layers);
        if (layer >= scene->getLaneCount()) continue;
        for (const auto& object : scene->getLayerLane(layer).objects) {
            if (object->end < frame) continue;
            // The break relies on the lane being ordered by start. Both ends are inclusive: an
            // object from 10 to 20 covers frames 10 and 20.
            if (object->start > frame) break;
            // Coming back to the focused object means no other layer had one, so the focus is left
            // alone.
            if (object != focus) service->setFocusObject(object);
            return;
        }
    }
}

void focusNextObject() {
    const Edit::Scene* scene = currentScene();
    if (!scene) return;
    std::shared_ptr<Edit::Object> focus;
    const Edit::LayerLane* lane = focusLane(*scene, focus);
    if (!lane) return;
    const std::int64_t after = std::int64_t{focus->end} + 1;
    for (const auto& object : lane->objects) {
        // Takes the first object that ends after the focus does. With the focus ending at 50, an
        // object from 51 to 60 qualifies. At the end of the lane nothing matches and the focus
        // stays.
        if (object->end >= after) return focusAndMove(object);
    }
}

void focusPreviousObject() {
    const Edit::Scene* scene = currentScene();
    if (!scene) return;
    std::shared_ptr<Edit::Object> focus;
    const Edit::LayerLane* lane = focusLane(*scene, focus);
    if (!lane) return;
    const std::int64_t before = std::int64_t{focus->start} - 1;
    std::shared_ptr<Edit::Object> found;
    for (const auto& object : lane->objects) {
        // The last match wins, which in a lane ordered by start is the nearest. With the focus
        // starting at 51 and others at 0 and 30, the one at 30 is found.
        if (object->start <= before) found = object;
    }
    focusAndMove(found);
}

void toggleTargetsEnabled() {
    auto list = targets();
    if (list.empty() || list.front()->effects.empty()) return;
    // The first target's first effect decides for the whole list, so a mixed selection ends up
    // uniform: if the first is disabled and the second enabled, both become enabled.
    const bool enable = list.front()->effects.front()->disable != 0;
    Edit::EditCommand::setEnableObject(std::move(list), enable);
}

void toggleTargetsLocked() {
    auto list = targets();
    if (list.empty() || list.front()->effects.empty()) return;
    // The same scheme for the lock: an unlocked first target locks the whole list, a locked one
    // unlocks it.
    const bool lock = list.front()->effects.front()->displayLock == 0;
    Edit::EditCommand::setLockObject(std::move(list), lock);
}

}  // namespace Menu::EditRules
