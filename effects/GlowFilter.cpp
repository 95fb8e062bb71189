#include "effects/GlowFilter.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> GlowFilter::shapeList() {
    static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create();
        built->add(0, L"通常");
        built->add(1, L"クロス(4本)");
        built->add(2, L"クロス(6本)");
        built->add(3, L"クロス(8本)");
        built->add(4, L"クロス(10本)");
        built->add(5, L"クロス(12本)");
        built->add(6, L"ライン");
        return built;
    }();
    return list;
}

GlowFilter::GlowFilter() {
    declare(L"グロー", kFilter, kVideo, kVideo, L"光効果", true);
    lightColor.noColor = 1;
}

}  // namespace Effect
