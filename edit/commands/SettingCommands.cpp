/*
 * Applies single changes from the object setting window to an object or one of its effects. Each
 * command rejects objects that are not on a layer, then calls beginEdit, opens an update section,
 * sets the flags for what must refresh, records the old state for undo, makes the change and
 * closes the section. The record must come before the change, or undo would bring back the new
 * value. The three object flag commands share this sequence through setObjectFlag and pass in only
 * the assignment itself.
 */
#include "edit/commands/SettingCommands.h"

#include <functional>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandTargets.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "system/Log.h"

namespace Edit {

namespace {

// Also covers null, so callers can dereference the object once this holds.
bool onTimeline(const std::shared_ptr<Object>& object) { return object && object->layer >= 0; }

// The object-flag commands' pattern; rebuild: the setting blocks are made again (their checks are read
// at construction).
void setObjectFlag(const char* place, const char* text, const std::shared_ptr<Object>& object, bool enable,
                   bool refreshColorAndText, const std::function<void(Object&)>& change) {
    if (!onTimeline(object)) return;
    System::Log::info(place, text, object->layer, object->start, enable ? 1 : 0);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.targetObject = object;
    section.rebuildSetting = 1;
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    if (refreshColorAndText) {
        section.refreshColorSetting = 1;
        section.refreshTextSetting = 1;
    }
    // One record is pushed before the callback runs, so a callback that alters two flags still
    // makes a single undo step.
    section.openUndoGroup().pushObjectFlag(object);
    change(*object);
    section.close();
}

}  // namespace

void SettingCommands::setEnableEffect(const std::shared_ptr<Object>& object,
                                      const std::shared_ptr<Effect::EffectBase>& effect, bool enable) {
    if (!onTimeline(object) || !effect) return;
    System::Log::info("Edit::EditCommand::setEnableEffect", L"set enable effect [%s] layer=%d frame=%d enable=%d",
                      std::wstring(effect->name), object->layer, object->start, enable ? 1 : 0);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.targetObject = object;
    section.notifyObjectUpdated = 1;
    section.openUndoGroup().pushEffectUpdate(effect);
    // The effect stores the opposite sense: enabling writes 0 to disable.
    effect->disable = enable ? 0 : 1;
    section.close();
}

void SettingCommands::setLockEffect(const std::shared_ptr<Object>& object,
                                    const std::shared_ptr<Effect::EffectBase>& effect, bool lock) {
    if (!onTimeline(object) || !effect) return;
    System::Log::info("Edit::EditCommand::setLockEffect", L"set lock effect [%s] layer=%d frame=%d lock=%d",
                      std::wstring(effect->name), object->layer, object->start, lock ? 1 : 0);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.targetObject = object;
    section.notifyObjectUpdated = 1;
    // The service is kept in a reference so that a second effect's record can join the same group.
    Undo::UndoService& undo = section.openUndoGroup();
    undo.pushEffectUpdate(effect);
    effect->displayLock = lock ? 1 : 0;
    // The size check guards the access to index 1, as an input effect may be the object's only
    // one. The second effect gets its own record before it is written.
    if (effect->kind == Effect::EffectBase::kInput && object->effects.size() > 1) {
        const std::shared_ptr<Effect::EffectBase>& output = object->effects[1];
        undo.pushEffectUpdate(output);
        output->displayLock = lock ? 1 : 0;
    }
    section.close();
}

void SettingCommands::setEnableGroupObject(const std::shared_ptr<Object>& object, bool enable) {
    setObjectFlag("Edit::EditCommand::setEnableGroupObject", "set enable group layer=%d frame=%d enable=%d", object,
                  enable, true, [enable](Object& o) { o.groupControl = enable ? 1 : 0; });
}

void SettingCommands::setEnableCameraObject(const std::shared_ptr<Object>& object, bool enable) {
    setObjectFlag("Edit::EditCommand::setEnableCameraObject", "set enable camera layer=%d frame=%d enable=%d", object,
                  enable, true, [enable](Object& o) {
                      o.camera = enable ? 1 : 0;
                      // Only turning camera control on clears clipping. Turning it off leaves
                      // clipping as it is, so both flags can be 0 but these commands never set
                      // both.
                      if (enable) o.clipping = 0;
                  });
}

// Passes false for the colour and text refresh, unlike the group and camera commands. The setting
// blocks are still rebuilt.
void SettingCommands::setEnableClippingObject(const std::shared_ptr<Object>& object, bool enable) {
    setObjectFlag("Edit::EditCommand::setEnableClippingObject", "set enable clipping layer=%d frame=%d enable=%d",
                  object, enable, false, [enable](Object& o) {
                      o.clipping = enable ? 1 : 0;
                      // The mirror of the rule in setEnableCameraObject.
                      if (enable) o.camera = 0;
                  });
}

void SettingCommands::changeSectionSpaceEvenly(const std::shared_ptr<Object>& object) {
    if (!onTimeline(object) || object->sections.empty()) return;
    System::Log::info("Edit::EditCommand::changeSectionSpaceEvenly", "change section space evenly");
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.refreshLanes = 1;
    section.resetSettingSection = 1;
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.openUndoGroup().pushObjectUpdate(object);
    // The end frame is inclusive, hence the + 1: frames 100 to 199 make a length of 100. Widening
    // to 64 bits before the arithmetic keeps the products below from overflowing.
    const std::int64_t length = static_cast<std::int64_t>(object->end) - object->start + 1;
    const std::int64_t n = static_cast<std::int64_t>(object->sections.size());
    // The positions are offsets from the object's start, not scene frames. With three midpoints
    // and a length of 100 they become 25, 50 and 75. Multiplying before dividing keeps rounding
    // from adding up: a length of 10 gives 2, 5 and 7.
    for (std::int64_t k = 1; k <= n; ++k)
        object->sections[static_cast<std::size_t>(k - 1)] = static_cast<std::int32_t>(k * length / (n + 1));
    section.close();
}

}  // namespace Edit
