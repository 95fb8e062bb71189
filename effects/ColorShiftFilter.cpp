#include "effects/ColorShiftFilter.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> ColorShiftFilter::typeList() {
    static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create();
        built->add(0, L"赤緑A");
        built->add(1, L"赤青A");
        built->add(2, L"緑青A");
        built->add(3, L"赤緑B");
        built->add(4, L"赤青B");
        built->add(5, L"緑青B");
        return built;
    }();
    return list;
}

ColorShiftFilter::ColorShiftFilter() { declare(L"色ずれ", kFilter, kVideo, kVideo, L"光効果", true); }

}  // namespace Effect
