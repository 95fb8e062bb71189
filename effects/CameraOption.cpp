#include "effects/CameraOption.h"

#include "effects/OptionList.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> CameraOption::orientationList() {
    static const OptionList list = makeOptionList({{0, L"標準"}, {kFaceCamera, L"カメラの方を向く"}});
    return list;
}

CameraOption::CameraOption() { declare(kFilter, kVideo, kVideo, L"カメラ制御", false); }

}  // namespace Effect
