#include "effects/DeinterlaceFilter.h"

#include "effects/OptionList.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> DeinterlaceFilter::methodList() {
    static const OptionList list = makeOptionList({L"奇数", L"偶数", L"二重化"});
    return list;
}

DeinterlaceFilter::DeinterlaceFilter() { declare(kFilter, kVideo, kVideo, L"加工", true); }

}  // namespace Effect
