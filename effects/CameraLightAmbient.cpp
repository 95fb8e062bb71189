#include "effects/CameraLightAmbient.h"

namespace Effect {

CameraLightAmbient::CameraLightAmbient() {
    declare(L"環境光(カメラ制御)", kFilter, kCameraLight, kCameraLight, L"カメラ制御", false);
}

}  // namespace Effect
