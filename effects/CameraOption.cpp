#include "effects/CameraOption.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> CameraOption::orientationList() {
    static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create();
        built->add(0, L"標準");
        built->add(kFaceCamera, L"カメラの方を向く");
        return built;
    }();
    return list;
}

CameraOption::CameraOption() { declare(L"カメラ制御オプション", kFilter, kVideo, kVideo, L"カメラ制御", false); }

}  // namespace Effect
