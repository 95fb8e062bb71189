#include "effects/NoiseFilter.h"

#include "effects/OptionList.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> NoiseFilter::blendList() {
    static const OptionList list = makeOptionList({L"アルファ値と乗算", L"明るさと乗算"});
    return list;
}

std::shared_ptr<const EffectItemSelect::SharedList> NoiseFilter::typeList() {
    static const OptionList list = makeOptionList({L"Type1", L"Type2", L"Type3", L"Type4", L"Type5", L"Type6"});
    return list;
}

NoiseFilter::NoiseFilter() { declare(kFilter, kVideo, kVideo, L"加工", true); }

}  // namespace Effect
