#include "effects/GlowFilter.h"

#include "effects/OptionList.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> GlowFilter::shapeList() {
    static const OptionList list = makeOptionList(
        {L"通常", L"クロス(4本)", L"クロス(6本)", L"クロス(8本)", L"クロス(10本)", L"クロス(12本)", L"ライン"});
    return list;
}

GlowFilter::GlowFilter() {
    declare(kFilter, kVideo, kVideo, L"光効果", true);
    lightColor.noColor = 1;
}

}  // namespace Effect
