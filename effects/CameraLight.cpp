#include "effects/CameraLight.h"

#include "edit/EditSection.h"

namespace Effect {

CameraLight::CameraLight() {
    declare(kFilter, kCameraLight, kCameraLight, L"カメラ制御", false);
    shadow.notifyOnChange = 1;
}

bool CameraLight::itemCommand(ItemCommandRequest& request) {
    if (request.kind != ItemCommandRequest::ItemChanged) return false;
    // 影を付ける shows or hides the shadow range: the rows are rebuilt, and the time-curve, colour and text
    // windows re-read what they show of the object.
    if (Edit::EditSection* section = request.section) {
        section->rebuildSetting = 1;
        section->refreshTimeSetting = 1;
        section->refreshColorSetting = 1;
        section->refreshTextSetting = 1;
    }
    return true;
}

void CameraLight::updateItemVisibility() { shadowRange.hasControl = shadow.value ? 1 : 0; }

}  // namespace Effect
