#include "effects/CameraLight.h"

namespace Effect {

CameraLight::CameraLight() {
    declare(kFilter, kCameraLight, kCameraLight, L"カメラ制御", false);
    shadow.notifyOnChange = 1;
}

bool CameraLight::itemCommand(ItemCommandRequest& request) { return request.kind == ItemCommandRequest::ItemChanged; }

void CameraLight::updateItemVisibility() { shadowRange.hasControl = shadow.value ? 1 : 0; }

}  // namespace Effect
