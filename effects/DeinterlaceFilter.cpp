#include "effects/DeinterlaceFilter.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> DeinterlaceFilter::methodList() {
    static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create();
        built->add(0, L"奇数");
        built->add(1, L"偶数");
        built->add(2, L"二重化");
        return built;
    }();
    return list;
}

DeinterlaceFilter::DeinterlaceFilter() { declare(L"インターレース解除", kFilter, kVideo, kVideo, L"加工", true); }

}  // namespace Effect
