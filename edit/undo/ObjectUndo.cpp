/*
 * Implements the object's undo changes, each with a capture, a comparison and a write-back of one
 * aspect. Plain values go straight into the object, while layer changes go through the scene and
 * group changes through the object's own join and leave calls. Restores that affect lanes or
 * settings also set flags on the section. Frame and presence changes throw without a scene; effect
 * and layer range changes do without one and just skip marking the lane.
 */
#include "edit/undo/ObjectUndo.h"

#include "edit/Group.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "system/Exception.h"

namespace Edit {

namespace {

Scene& sceneOf(UpdateSection& section, const char* place) {
    if (!section.scene) throw System::Exception::fromMessage(place, "no scene in the edit section.", nullptr);
    return *section.scene;
}

// Returns the live item, so writing its value changes the object's first effect directly.
Effect::EffectItemInteger& layerRangeItem(const Object& object, const char* place) {
    if (object.effects.empty()) throw System::Exception::fromMessage(place, "not exist effect.", nullptr);
    Effect::EffectItemInteger* item = object.effects[0]->getLayerRange();
    if (!item) throw System::Exception::fromMessage(place, "not exist layer range.", nullptr);
    return *item;
}

void setEffectRefresh(UpdateSection& section) {
    section.rebuildSetting = 1;
    section.refreshTimeSetting = 1;
    section.refreshColorSetting = 1;
    section.refreshTextSetting = 1;
}

}  // namespace

// --- ObjectUndoUpdate

void ObjectUndoUpdate::capture(const Object& object) {
    layer = object.layer;
    start = object.start;
    end = object.end;
    name = object.name;
    // Null stands for no points, and restore then leaves the object's points alone.
    sections = object.sections.empty() ? nullptr : std::make_unique<std::vector<std::int32_t>>(object.sections);
}

bool ObjectUndoUpdate::commit(ObjectUndoUpdate& before, ObjectUndoUpdate& after) {
    const std::size_t a = after.sections ? after.sections->size() : 0;
    const std::size_t b = before.sections ? before.sections->size() : 0;
    // Points count as a change only at equal counts: 3 against 3 with one moved returns true and
    // keeps both lists. With 3 against 4, n is 0, both lists are dropped, and layer, frames and
    // name decide. Equal lists are dropped too, so restore does not write them.
    const std::size_t n = a == b ? a : 0;
    if (n > 0 && *after.sections != *before.sections) return true;
    before.sections.reset();
    after.sections.reset();
    return before.layer != after.layer || before.start != after.start || before.end != after.end ||
           before.name != after.name;
}

void ObjectUndoUpdate::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
    Scene& scene = sceneOf(section, "Edit::ObjectUndoUpdate::restore");
    section.refreshLanes = 1;
    section.resetSettingSection = 1;
    section.refreshTimeSetting = 1;
    object->start = start;
    object->end = end;
    // Marked with the new frames in place but the old layer still set, ahead of any move below.
    scene.markObjectChanged(*object);
    // A negative layer takes the object off the timeline; an unchanged one needs no call to the
    // scene.
    if (layer != object->layer) {
        if (layer < 0)
            scene.detachObject(*object);
        else
            scene.setObjectLayer(object, layer);
    }
    object->name = name;
    if (sections) object->sections = *sections;
}

// --- ObjectUndoCreateDelete

void ObjectUndoCreateDelete::capture(const Object& object) { layer = object.layer; }

bool ObjectUndoCreateDelete::commit(ObjectUndoCreateDelete& before, ObjectUndoCreateDelete& after) {
    return before.layer != after.layer;
}

void ObjectUndoCreateDelete::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
    Scene& scene = sceneOf(section, "Edit::ObjectUndoCreateDelete::restore");
    section.refreshLanes = 1;
    // For an object created on layer 4 the states are -1 and 4, so undo detaches it and redo puts
    // it on 4. A deletion holds the same pair the other way round.
    if (layer == -1) {
        scene.detachObject(*object);
        // An object that leaves the timeline leaves the selection too, so that no command acts on it.
        scene.selection.unselect(object);
    } else {
        scene.setObjectLayer(object, layer);
    }
}

// --- ObjectUndoSection

void ObjectUndoSection::capture(const Object& object) { sections = object.sections; }

bool ObjectUndoSection::commit(ObjectUndoSection& before, ObjectUndoSection& after) {
    return before.sections != after.sections;
}

void ObjectUndoSection::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
    section.resetSettingSection = 1;
    section.refreshTimeSetting = 1;
    // The list is replaced whole, an empty one included, so undoing the first added points leaves
    // none.
    object->sections = sections;
}

// --- ObjectUndoGroup

void ObjectUndoGroup::capture(const Object& object) { group = object.group; }

// Compares which group it is, not its members.
bool ObjectUndoGroup::commit(ObjectUndoGroup& before, ObjectUndoGroup& after) { return before.group != after.group; }

void ObjectUndoGroup::restore(UpdateSection& /*section*/, const std::shared_ptr<Object>& object) const {
    // The present group is left before the recorded one is joined; with a null record the object
    // stays ungrouped.
    object->leaveGroup();
    if (group) object->joinGroup(group);
}

// --- ObjectUndoEffect

void ObjectUndoEffect::capture(const Object& object) {
    // Copies the pointers, not the effects: adding, removing or reordering effects shows as a
    // difference, a parameter edit inside one does not. A removed effect lives on while the record
    // holds it.
    effects = object.effects;
    controlsLayers = object.controlsLayers;
}

bool ObjectUndoEffect::commit(ObjectUndoEffect& before, ObjectUndoEffect& after) {
    return before.effects != after.effects || before.controlsLayers != after.controlsLayers;
}

void ObjectUndoEffect::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
    setEffectRefresh(section);
    object->effects = effects;
    if (object->controlsLayers != controlsLayers) {
        // The first effect decides whether the object controls the layers below: its lane's ranges follow.
        object->controlsLayers = controlsLayers;
        // An object without a lane still gets its flag back; there is just no lane to mark.
        if (section.scene)
            if (LayerLane* lane = section.scene->findLayerLane(object->layer)) lane->rangesDirty = 1;
        section.refreshLanes = 1;
    }
}

// --- ObjectUndoFlag

void ObjectUndoFlag::capture(const Object& object) {
    clipping = object.clipping;
    camera = object.camera;
    groupControl = object.groupControl;
}

bool ObjectUndoFlag::commit(ObjectUndoFlag& before, ObjectUndoFlag& after) {
    return before.clipping != after.clipping || before.camera != after.camera ||
           before.groupControl != after.groupControl;
}

void ObjectUndoFlag::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
    // All three flags are written back, even if only one differed.
    setEffectRefresh(section);
    object->clipping = clipping;
    object->camera = camera;
    object->groupControl = groupControl;
}

// --- ObjectUndoLayerRange

void ObjectUndoLayerRange::capture(const Object& object) {
    // Throws when the object has no effects or its first one yields no range item, so no value is
    // recorded then.
    layerRange = layerRangeItem(object, "Edit::ObjectUndoLayerRange::capture").value;
}

bool ObjectUndoLayerRange::commit(ObjectUndoLayerRange& before, ObjectUndoLayerRange& after) {
    return before.layerRange != after.layerRange;
}

void ObjectUndoLayerRange::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
    section.refreshLanes = 1;
    setEffectRefresh(section);
    // The range written below decides how far the object reaches, so its lane has to rebuild its
    // ranges.
    if (section.scene)
        if (LayerLane* lane = section.scene->findLayerLane(object->layer)) lane->rangesDirty = 1;
    layerRangeItem(*object, "Edit::ObjectUndoLayerRange::restore").value = layerRange;
}

}  // namespace Edit
