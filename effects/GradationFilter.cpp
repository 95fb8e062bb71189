#include "effects/GradationFilter.h"

#include "effects/OptionList.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> GradationFilter::shapeList() {
    static const OptionList list = makeOptionList({L"線形", L"円形", L"矩形", L"凸形"});
    return list;
}

GradationFilter::GradationFilter() {
    declare(kFilter, kVideo, kVideo, L"色調整", true);
    endColor.noColor = 1;
}

}  // namespace Effect
