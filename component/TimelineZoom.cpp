/*
 * Carries out the timeline's zoom and layer-height commands on the EditComponent singleton, doing
 * nothing when there is no panel or, for the zooms, no scene.
 */
#include "component/TimelineZoom.h"

#include <algorithm>

#include "component/EditComponent.h"
#include "edit/Scene.h"
#include "system/Singleton.h"

namespace Component {

namespace {

EditComponent* timeline() { return System::Singleton<EditComponent>::instance(); }

void applyZoom(const Edit::FrameZoom& zoom) {
    EditComponent* panel = timeline();
    Edit::Scene* scene = panel ? panel->scene() : nullptr;
    if (scene) panel->setFrameZoom(zoom, scene->getCursorFrame(), false);
}

}  // namespace

void zoomTimelineIn() {
    EditComponent* panel = timeline();
    if (Edit::Scene* scene = panel ? panel->scene() : nullptr) applyZoom(scene->frameZoom.getStepZoom(1));
}

void zoomTimelineOut() {
    EditComponent* panel = timeline();
    Edit::Scene* scene = panel ? panel->scene() : nullptr;
    if (!scene) return;
    const auto count = static_cast<std::int32_t>(Edit::FrameZoom::kLevels.size());
    // At level index 0 the subtraction gives -1, which the clamp lifts back to 0, so zooming out
    // there applies the first level again.
    const std::int32_t index = std::clamp(scene->frameZoom.getLevelIndex() - 1, 0, count - 1);
    Edit::FrameZoom zoom(Edit::FrameZoom::kLevels[static_cast<std::size_t>(index)]);
    zoom.setLimit(&Edit::FrameZoom::clampZoom);
    applyZoom(zoom);
}

void stepTimelineLayerHeight(std::int32_t steps) {
    if (EditComponent* panel = timeline()) panel->stepLayerHeight(steps);
}

}  // namespace Component
