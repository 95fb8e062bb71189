#include "effects/GradationFilter.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> GradationFilter::shapeList() {
    static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create();
        built->add(0, L"線形");
        built->add(1, L"円形");
        built->add(2, L"矩形");
        built->add(3, L"凸形");
        return built;
    }();
    return list;
}

GradationFilter::GradationFilter() {
    declare(L"グラデーション", kFilter, kVideo, kVideo, L"色調整", true);
    endColor.noColor = 1;
}

}  // namespace Effect
