#include "edit/commands/GroupCommands.h"

#include <algorithm>
#include <cstdint>

#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SelectionInput.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/SceneQuery.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectTranslation.h"
#include "effect/MovementBase.h"
#include "system/Log.h"

namespace Edit {

namespace {

using EffectPtr = std::shared_ptr<Effect::EffectBase>;
using ObjectPtr = std::shared_ptr<Object>;

// A change of the first effect may make an object start or stop controlling the layers below (or change
// what it controls): its lane's control ranges are rebuilt when the section closes.
void noteControlChange(UpdateSection& section, const Object& object, bool controlledBefore) {
    if (!controlledBefore && !object.controlsLayers) return;
    if (LayerLane* lane = section.scene->findLayerLane(object.layer)) lane->rangesDirty = 1;
    section.refreshLanes = 1;
}

// Adds the named effect to one object as setEffect describes, its effect list recorded first.
void addEffect(Undo::UndoService& undo, UpdateSection& section, const ObjectPtr& object, const std::wstring& name,
               const EffectPtr& before, bool replace) {
    undo.pushObjectEffect(object);
    // Choosing the input an object already has keeps its instance and gives it the class's defaults again
    // (its file, text, size ...): the list record alone would not see that change, so its values are
    // recorded too and the step brings them back.
    if (!object->effects.empty() && object->effects[0]->kind == Effect::EffectBase::kInput &&
        name == object->effects[0]->name)
        undo.pushEffectUpdate(object->effects[0]);
    const bool controlled = object->controlsLayers != 0;
    object->setEffectByName(name, before);
    if (replace && before) object->removeEffect(before);
    object->validateEffects();
    noteControlChange(section, *object, controlled);
}

bool isCtrlDown() {
    const SelectionInput* input = editService().getSelectionInput();
    return input && input->isCtrlDown();
}

// The objects a click on an object's check acts on: with Ctrl held on one of the targets, all targets.
std::vector<ObjectPtr> clickedObjects(const ObjectPtr& object) {
    if (!object) return {};
    if (isCtrlDown()) {
        const EditService& edit = editService();
        if (edit.currentScene) {
            std::vector<ObjectPtr> targets = getTargetObjects(*edit.currentScene);
            if (std::find(targets.begin(), targets.end(), object) != targets.end()) return targets;
        }
    }
    return {object};
}

bool isFilterEffectObject(const Object& object) {
    return !object.effects.empty() && object.effects.front() &&
           object.effects.front()->kind == Effect::EffectBase::kFilter;
}

// The cursor layer's settings, the layer clamped to the existing lanes.
std::shared_ptr<Layer> cursorLayerSettings(const Scene& scene) {
    const std::int32_t count = scene.getLaneCount();
    if (count <= 0) return nullptr;
    const std::int32_t layer = std::clamp(scene.cursorLayer, 0, count - 1);
    return scene.getLayerLane(layer).layer;
}

template <typename Change>
void changeCursorLayer(Change&& change) {
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.notifyLayerUpdated = 1;
    const std::shared_ptr<Layer> layer = cursorLayerSettings(*section.scene);
    if (!layer) return;
    section.openUndoGroup().pushLayerUpdate(layer);
    change(*layer);
}

}  // namespace

void GroupCommands::setGroup() {
    EditService& edit = editService();
    if (!edit.currentScene) return;
    const std::vector<ObjectPtr> objects = edit.currentScene->selection.objects;
    if (objects.size() < 2) return;
    System::Log::info("Edit::EditCommand::setGroup", "set group object num=%d", static_cast<int>(objects.size()));
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    Undo::UndoService& undo = section.openUndoGroup();
    const std::shared_ptr<Group> group = std::make_shared<Group>();
    for (const ObjectPtr& object : objects) {
        undo.pushObjectGroup(object);
        object->leaveGroup();
        object->joinGroup(group);
    }
}

void GroupCommands::clearGroup() {
    EditService& edit = editService();
    std::vector<ObjectPtr> targets;
    if (edit.currentScene) targets = getTargetObjects(*edit.currentScene);
    System::Log::info("Edit::EditCommand::clearGroup", "clear group object");
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    if (targets.empty()) return;
    Undo::UndoService& undo = section.openUndoGroup();
    for (const ObjectPtr& object : targets) {
        undo.pushObjectGroup(object);
        object->leaveGroup();
    }
}

void GroupCommands::setEffect(const ObjectPtr& object, const std::wstring& name, const EffectPtr& beforeEffect,
                              bool replace) {
    if (!object) return;
    // Callers pass entries of the object's own list, which the new effect may reallocate.
    const EffectPtr before = beforeEffect;
    System::Log::info("Edit::EditCommand::setEffect", L"set effect [%s] layer=%d frame=%d", name, object->layer,
                      object->start);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectListFlags(section, object);
    Undo::UndoService& undo = section.openUndoGroup();
    // Taken before the object changes: the match is by the effect's place in the list as it stands now.
    const std::vector<ObjectEffectPair> others = before ? SceneQuery::getSameEffects(*section.scene, object, before)
                                                        : SceneQuery::getSameKindObjects(*section.scene, object);
    addEffect(undo, section, object, name, before, replace);
    for (const ObjectEffectPair& other : others) addEffect(undo, section, other.first, name, other.second, replace);
}

void GroupCommands::removeEffect(const ObjectPtr& object, const EffectPtr& listEntry) {
    if (!object || !listEntry) return;
    // The entry may be the object's own list entry, which the removal overwrites.
    const EffectPtr effect = listEntry;
    System::Log::info("Edit::EditCommand::removeEffect", L"remove effect [%s] layer=%d frame=%d",
                      std::wstring(effect->name), object->layer, object->start);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectListFlags(section, object);
    section.openUndoGroup().pushObjectEffect(object);
    const bool controlled = object->controlsLayers != 0;
    object->removeEffect(effect);
    noteControlChange(section, *object, controlled);
}

void GroupCommands::setEnableObjects(const ObjectPtr& object, bool enable) {
    setEnableObject(clickedObjects(object), enable);
}

void GroupCommands::setLockObjects(const ObjectPtr& object, bool lock) { setLockObject(clickedObjects(object), lock); }

void GroupCommands::setEnableObject(std::vector<ObjectPtr> objects, bool enable) {
    if (objects.empty()) return;
    System::Log::info("Edit::EditCommand::setEnableObject", "set enable effect num=%d enable=%d",
                      static_cast<int>(objects.size()), enable ? 1 : 0);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectValueFlags(section);
    Undo::UndoService& undo = section.openUndoGroup();
    const std::uint8_t disable = enable ? 0 : 1;
    for (const ObjectPtr& object : objects) {
        if (!object || object->effects.empty()) continue;
        // A filter effect object is all filters: switching it off switches off each of them. Any other
        // object is switched by its input or control effect; its output and filters keep their state.
        const std::size_t count = isFilterEffectObject(*object) ? object->effects.size() : 1;
        for (std::size_t i = 0; i < count; ++i) {
            const EffectPtr& effect = object->effects[i];
            undo.pushEffectUpdate(effect);
            effect->disable = disable;
        }
    }
}

void GroupCommands::setLockObject(std::vector<ObjectPtr> objects, bool lock) {
    if (objects.empty()) return;
    System::Log::info("Edit::EditCommand::setLockObject", "set lock effect num=%d lock=%d",
                      static_cast<int>(objects.size()), lock ? 1 : 0);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectValueFlags(section);
    Undo::UndoService& undo = section.openUndoGroup();
    for (const ObjectPtr& object : objects) {
        if (!object) continue;
        for (const EffectPtr& effect : object->effects) {
            undo.pushEffectUpdate(effect);
            effect->displayLock = lock ? 1 : 0;
        }
    }
}

void GroupCommands::showMovementSetting(const ObjectPtr& object, Effect::EffectItemNumber* item) {
    if (!object || !item || !item->movement()) return;
    const Effect::MovementBase& movement = *item->movement();
    // The parameters as the movement reads them. The item's own list is not reset here: that would change
    // the model outside a section while the render threads read it.
    MovementSettingRequest request;
    request.values = item->effectiveParams();
    const std::wstring movementName = movement.name;
    request.names.reserve(movement.paramNames.size());
    for (const std::wstring& label : movement.paramNames)
        request.names.push_back(Effect::translateInSection(label, movementName));
    request.title = Effect::translateEffectText(movementName);
    if (!CommandDialogs::instance().askMovementSetting(request)) return;
    setMovementSettings(object, item, request.values);
}

void GroupCommands::setMovementSettings(const ObjectPtr& object, Effect::EffectItemNumber* item,
                                        const std::vector<double>& values) {
    if (!object || !item) return;
    System::Log::info("Edit::EditCommand::setMovementSettings", "set movement settings layer=%d frame=%d",
                      object->layer, object->start);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.targetObject = object;
    section.openUndoGroup().pushObjectSection(object);
    if (item->group && item->group->linked) {
        for (Effect::EffectItemNumber* member : item->group->members) member->params = values;
    } else {
        item->params = values;
    }
}

void GroupCommands::toggleMovementGroup(const ObjectPtr& object, Effect::EffectItemNumberGroup* group,
                                        Effect::EffectItemNumber* item) {
    if (!object || !group) return;
    System::Log::info("Edit::EditCommand::toggleMovementGroup", "toggle move group layer=%d frame=%d", object->layer,
                      object->start);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectListFlags(section, object);
    section.openUndoGroup().pushObjectSection(object);
    if (!group->linkedFixed) group->linked = group->linked ? 0 : 1;
    if (!group->linked || !item || !item->group || !item->group->linked || !item->movement()) return;

    // Linked again: the other members follow the item. Flags first, since they decide the point counts.
    for (Effect::EffectItemNumber* member : item->group->members) {
        if (member == item) continue;
        member->flags = item->flags;
        member->timeCurve = item->timeCurve;
        member->params = item->params;
    }
    // Gives every member of the linked group the item's movement and recounts its points for the object.
    item->setMovement(*item->movement(), object->getObjectFrames());
}

void GroupCommands::adjustTargetLayerRange() {
    EditService& edit = editService();
    if (!edit.currentScene) return;
    const ObjectSelection& selection = edit.currentScene->selection;
    if (selection.objects.size() < 2 || !selection.holdsLayerControl()) return;
    const std::vector<ObjectPtr> objects = selection.objects;
    // The highest selected layer index as the objects stand now (the selection's mark keeps the highest
    // one ever added, also that of an object moved or unselected since).
    std::int32_t maxLayer = 0;
    for (const ObjectPtr& object : objects) maxLayer = std::max(maxLayer, object->layer);

    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.refreshLanes = 1;
    section.refreshSettingValues = 1;
    section.refreshTimeSetting = 1;
    section.refreshColorSetting = 1;
    section.notifyObjectUpdated = 1;
    for (const ObjectPtr& object : objects) {
        if (!object->controlsLayers || object->layer < 0 || object->layer >= maxLayer || object->effects.empty())
            continue;
        Effect::EffectItemInteger* range = object->effects.front()->getLayerRange();
        if (!range) continue;
        section.openUndoGroup().pushObjectLayerRange(object);
        range->value = std::min(maxLayer - object->layer, range->maximum);
        if (LayerLane* lane = section.scene->findLayerLane(object->layer)) lane->rangesDirty = 1;
    }
}

void GroupCommands::toggleCurrentLayerLock() {
    changeCursorLayer([](Layer& layer) { layer.lock = layer.lock ? 0 : 1; });
}

void GroupCommands::toggleCurrentLayerHide() {
    changeCursorLayer([](Layer& layer) { layer.hide = layer.hide ? 0 : 1; });
}

}  // namespace Edit
