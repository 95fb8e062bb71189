#include "effects/CameraControl.h"

namespace Effect {

CameraControl::CameraControl() {
    declare(L"カメラ制御", kControl, kVideo, kVideo, L"オブジェクト制御", false);
    // What a 0 means for these rows, shown in place of the number.
    targetLayer.zeroText = L"---";
    focusLayer.zeroText = L"---";
    fieldOfView.zeroText = L"既定値";
    setPlacementItems(&eye, nullptr, &tilt);
    subMedia = kSubMediaCamera;
}

}  // namespace Effect
