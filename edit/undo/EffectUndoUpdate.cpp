/*
 * Takes a copy of an effect's items and flags, cuts a before and after pair down to what differs,
 * and writes one side back. The position in the item list is the link between a copy and its live
 * item, so commit, restore and hasOnlyEffectItem compare the counts first and throw when they
 * differ. Commit empties the slots of equal items on both sides, and the other two read an empty
 * slot as an unchanged item.
 */
#include "edit/undo/EffectUndoUpdate.h"

#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemText.h"
#include "system/Exception.h"

namespace Effect {

namespace {

[[noreturn]] void differentCount(const char* place) {
    throw System::Exception::fromMessage(place, "different number of items.", nullptr);
}

// The lanes keep how far down their layer-controlling objects reach and rebuild that only when marked:
// the lane of the object whose first effect this is gets marked. The record knows the effect only, so the
// scene is searched, which happens only when a layer range really changes.
void markControlRangeOf(Edit::UpdateSection& section, const EffectBase& effect) {
    // Without a scene no lane is marked; restore still writes its values.
    if (!section.scene) return;
    Edit::Scene& scene = *section.scene;
    for (std::int32_t i = 0; i < scene.getLaneCount(); ++i) {
        for (const std::shared_ptr<Edit::Object>& object : scene.getLayerLane(i).objects) {
            // The empty test has to stand before front(), which is undefined on an empty vector.
            // An effect further down an object's list matches nothing, so no lane is marked for
            // it.
            if (object->layer != i || object->effects.empty() || object->effects.front().get() != &effect) continue;
            scene.markObjectChanged(*object);
            section.refreshLanes = 1;
            return;
        }
    }
}

}  // namespace

void EffectUndoUpdate::capture(const EffectBase& effect) {
    items.clear();
    items.reserve(effect.items.size());
    for (const EffectItem* item : effect.items) items.push_back(item->clone());
    disable = effect.disable;
    lock = effect.displayLock;
}

bool EffectUndoUpdate::commit(EffectUndoUpdate& before, EffectUndoUpdate& after) {
    if (before.items.size() != after.items.size()) differentCount("Effect::EffectUndoUpdate::commit");
    bool changed = false;
    for (std::size_t i = 0; i < before.items.size(); ++i) {
        std::unique_ptr<EffectItem>& was = before.items[i];
        std::unique_ptr<EffectItem>& is = after.items[i];
        if (!was || !is) continue;
        // Both copies go together, so undo and redo touch the same items: with three items and a
        // change in the second, each side keeps null, copy, null.
        if (was->equals(*is)) {
            was.reset();
            is.reset();
            continue;
        }
        changed = true;
        // Reducing alters both copies, so it has to come after the comparison above.
        if (was->type == EffectItemText::kType) {
            auto* wasText = dynamic_cast<EffectItemText*>(was.get());
            auto* isText = dynamic_cast<EffectItemText*>(is.get());
            if (wasText && isText) EffectItemText::reduceToDifference(*wasText, *isText);
        }
    }
    // A flag toggled alone still makes a change, with every item slot empty.
    return changed || before.disable != after.disable || before.lock != after.lock;
}

void EffectUndoUpdate::restore(Edit::UpdateSection& section, const std::shared_ptr<EffectBase>& effect) const {
    // Checked before anything is written, so a mismatch leaves effect and section as they were.
    if (items.size() != effect->items.size()) differentCount("Effect::EffectUndoUpdate::restore");
    section.rebuildSetting = 1;
    section.refreshTimeSetting = 1;
    section.refreshColorSetting = 1;
    section.refreshTextSetting = 1;
    bool layerRangeChanged = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        // Compared before copyFrom overwrites the live item; afterwards the old range would be
        // gone and the change missed.
        if (items[i]->type == EffectItemLayerRange::kType && !effect->items[i]->equals(*items[i]))
            layerRangeChanged = true;
        effect->items[i]->copyFrom(*items[i]);
    }
    if (layerRangeChanged) markControlRangeOf(section, *effect);
    effect->disable = disable;
    effect->displayLock = lock;
    effect->changed = 1;
}

// The live item is matched by address, not by value. A record with no copies left, such as a
// toggled disable flag, gives false.
bool EffectUndoUpdate::hasOnlyEffectItem(const EffectBase& effect, const EffectItem* item) const {
    if (items.size() != effect.items.size()) differentCount("Effect::EffectUndoUpdate::hasOnlyEffectItem");
    bool present = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        if (effect.items[i] != item) return false;
        present = true;
    }
    return present;
}

}  // namespace Effect
