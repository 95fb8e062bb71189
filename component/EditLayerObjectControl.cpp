#include "component/EditLayerObjectControl.h"

#include <algorithm>

#include "component/EditComponent.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace Component {

EditLayerObjectControl::EditLayerObjectControl(EditComponent* owner, Window::WindowControlParent* container,
                                               std::int32_t left, std::int32_t top, std::int32_t width,
                                               std::int32_t height)
    : Window::WindowControlRenderTarget(container, left, top, width, height), owner(owner) {
    if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance())
        sectionStripHeight = settings->layout.findOrAddValue("LayerSectionSize").toInt();
    barTop = sectionStripHeight + 1;
    moveRowOffset = 1 - sectionStripHeight;
    registerListeners();
}

EditLayerObjectControl::~EditLayerObjectControl() = default;

void EditLayerObjectControl::updateRowMetrics(std::int32_t height) {
    layerHeight = height;
    constexpr std::size_t kLayerObjectFormat = 3;
    const float textHeight = textFormats ? (*textFormats)[kLayerObjectFormat].getHeight() : 0.0f;
    nameTextTop = sectionStripHeight + 2 +
                  static_cast<std::int32_t>((static_cast<float>(height - sectionStripHeight - 2) - textHeight) * 0.5f);
}

std::int32_t EditLayerObjectControl::frameAtX(std::int32_t x) const {
    const Edit::Scene* scene = owner->scene();
    return scene ? EditComponent::xToFrame(x, scene->displayFrame, scene->frameZoom.zoom) : 0;
}

std::int32_t EditLayerObjectControl::xOfFrame(std::int32_t frame) const {
    const Edit::Scene* scene = owner->scene();
    return scene ? EditComponent::frameToX(frame, scene->displayFrame, scene->frameZoom.zoom) : 0;
}

std::int32_t EditLayerObjectControl::layerAtY(std::int32_t y) const {
    const Edit::Scene* scene = owner->scene();
    return (scene ? scene->displayLayer : 0) + y / std::max(1, layerHeight);
}

std::shared_ptr<Edit::Object> EditLayerObjectControl::hitTestObject(std::int32_t, std::int32_t) const { return {}; }
EditLayerObjectControl::HitZone EditLayerObjectControl::getHitZone(const Edit::Object&, std::int32_t) const {
    return {};
}
std::int32_t EditLayerObjectControl::hitTestSectionPoint(const Edit::Object&, std::int32_t) const { return -1; }
void EditLayerObjectControl::beginDrag(std::int32_t mode, std::int32_t x, std::int32_t y) { setDragState(mode, x, y); }
void EditLayerObjectControl::endDrag() { drag = {}; }
void EditLayerObjectControl::selectAllObject() {}
void EditLayerObjectControl::selectObjectAfterCurrentFrame() {}
void EditLayerObjectControl::selectObjectBeforeCurrentFrame() {}
void EditLayerObjectControl::selectObjectOnCurrentFrame() {}
void EditLayerObjectControl::procMouseMove(int, int) {}
void EditLayerObjectControl::procMouseDrag(int, int) {}
void EditLayerObjectControl::procCaptureCancel() { finishDrag(false); }
bool EditLayerObjectControl::procCaptureKey(std::uint32_t) { return false; }
void EditLayerObjectControl::procKeyRelease() {}
void EditLayerObjectControl::procLeftDown(int, int) {}
void EditLayerObjectControl::procRightDown(int, int) {}
void EditLayerObjectControl::procMouseLeave() { clearHoverObject(); }
void EditLayerObjectControl::procCaptureEnd() { finishDrag(true); }
void EditLayerObjectControl::procMouseWheel(int, int, std::int32_t) {}
void EditLayerObjectControl::procMouseHover() {}
void EditLayerObjectControl::registerListeners() {}
void EditLayerObjectControl::clearHoverObject() { hoverMark.object.reset(); }
void EditLayerObjectControl::setDragState(std::int32_t mode, std::int32_t, std::int32_t) { drag.mode = mode; }
void EditLayerObjectControl::finishDrag(bool) { endDrag(); }

}  // namespace Component
