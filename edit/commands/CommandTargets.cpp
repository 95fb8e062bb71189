/*
 * Holds the steps that the edit commands share: finding the service, choosing the objects to act
 * on, taking objects off the timeline and raising change flags. A command picks its targets first,
 * opens a section, then changes the model and sets flags on that section. The flag helpers only
 * switch flags on, so several can be combined in one section.
 */
#include "edit/commands/CommandTargets.h"

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "system/Exception.h"
#include "system/Singleton.h"

namespace Edit {

EditService& editService() {
    EditService* service = System::Singleton<EditService>::instance();
    if (!service) throw System::Exception::fromMessage("Edit::editService", "singleton instance not created.", nullptr);
    return *service;
}

std::vector<std::shared_ptr<Object>> getTargetObjects(const Scene& scene) {
    // Returned by value, so a caller can loop over the list while removeObject shrinks the
    // selection itself.
    if (!scene.selection.objects.empty()) return scene.selection.objects;
    std::shared_ptr<Object> focus = scene.getFocusObject();
    // A focus object off the timeline has layer -1 and gives an empty list.
    if (focus && focus->layer >= 0) return {std::move(focus)};
    return {};
}

void removeObject(UpdateSection& section, const std::shared_ptr<Object>& object) {
    // Recorded before detachObject, which sets the layer to -1; the other way round, undo would
    // lose the layer to restore.
    section.openUndoGroup().pushObjectDelete(object);
    // A removed object that stayed selected would be copied, moved or deleted again by the next command.
    section.scene->selection.unselect(object);
    section.scene->detachObject(*object);
}

void clearSelectionAfterRemoval(EditService& edit, Scene& scene) {
    edit.clearSelection(false);
    scene.selection.ctrlAnchor = nullptr;
    scene.selection.controlsLayers = 0;
    scene.selection.maxLayer = 0;
}

void setObjectListFlags(UpdateSection& section) {
    section.refreshLanes = 1;
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
}

void setFrameChangeFlags(UpdateSection& section) {
    setObjectListFlags(section);
    section.resetSettingSection = 1;
}

void setEffectListFlags(UpdateSection& section, std::shared_ptr<Object> target) {
    section.rebuildSetting = 1;
    section.refreshTimeSetting = 1;
    section.refreshColorSetting = 1;
    section.refreshTextSetting = 1;
    section.notifyObjectUpdated = 1;
    // Null leaves a target set earlier in the same section in place.
    if (target) section.targetObject = std::move(target);
}

// Does not ask for a rebuild of the setting blocks, so it does not replace setEffectListFlags
// after an effect is added or removed.
void setEffectValueFlags(UpdateSection& section) {
    section.refreshSettingValues = 1;
    section.refreshTimeSetting = 1;
    section.refreshColorSetting = 1;
    section.notifyObjectUpdated = 1;
}

}  // namespace Edit
