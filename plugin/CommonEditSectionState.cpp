/*
 * Keeps the one state record behind the edit-section calls, with small helpers over it. The scene
 * and section helpers dereference the pointer that setupEditSection stores, so they need a section
 * set up first. The three record helpers share one set of addresses.
 */
#include "plugin/CommonEditSectionState.h"

#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"

namespace Plugin::SectionCalls {

State& state() {
    static State s;
    return s;
}

const char16_t* keptText(int kind, const void* owner, std::u16string text) {
    std::u16string& slot = state().texts[{kind, owner}];
    // Equal text leaves the buffer alone, so a pointer handed out earlier for this kind and owner
    // stays good.
    if (slot != text) slot = std::move(text);
    return slot.c_str();
}

Edit::Scene& scene() { return *state().section->scene; }
Edit::UpdateSection& section() { return *state().section; }

void markObjectsChanged() {
    section().refreshLanes = 1;
    section().refreshTimeSetting = 1;
    section().notifyObjectUpdated = 1;
}

void recordObject(const std::shared_ptr<Edit::Object>& object) {
    // insert reports true only for a new address, so a second change in the same callback keeps
    // the first before-state.
    if (state().recorded.insert(object.get()).second) section().openUndoGroup().pushObjectUpdate(object);
}

void recordEffect(const std::shared_ptr<Effect::EffectBase>& effect) {
    if (state().recorded.insert(effect.get()).second) section().openUndoGroup().pushEffectUpdate(effect);
}

void recordLayer(const std::shared_ptr<Edit::Layer>& layer) {
    if (state().recorded.insert(layer.get()).second) section().openUndoGroup().pushLayerUpdate(layer);
}

}  // namespace Plugin::SectionCalls
