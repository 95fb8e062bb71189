#include "effects/CameraLightBloom.h"

namespace Effect {

CameraLightBloom::CameraLightBloom() {
    declare(L"ライトブルーム(カメラ制御)", kFilter, kCameraLight, kCameraLight, L"カメラ制御", false);
}

}  // namespace Effect
