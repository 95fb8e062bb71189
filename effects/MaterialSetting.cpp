#include "effects/MaterialSetting.h"

namespace Effect {

MaterialSetting::MaterialSetting() {
    declare(L"材質設定(カメラ制御)", kFilter, kVideo, kVideo, L"カメラ制御", false);
}

}  // namespace Effect
