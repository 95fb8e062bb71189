#include "effects/NoiseFilter.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> NoiseFilter::blendList() {
    static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create();
        built->add(0, L"アルファ値と乗算");
        built->add(1, L"明るさと乗算");
        return built;
    }();
    return list;
}

std::shared_ptr<const EffectItemSelect::SharedList> NoiseFilter::typeList() {
    static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create();
        built->add(0, L"Type1");
        built->add(1, L"Type2");
        built->add(2, L"Type3");
        built->add(3, L"Type4");
        built->add(4, L"Type5");
        built->add(5, L"Type6");
        return built;
    }();
    return list;
}

NoiseFilter::NoiseFilter() { declare(L"ノイズ", kFilter, kVideo, kVideo, L"加工", true); }

}  // namespace Effect
