#include "effects/FlashFilter.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> FlashFilter::compositeList() {
    static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create();
        built->add(0, L"前方に合成");
        built->add(1, L"後方に合成");
        built->add(2, L"光成分のみ");
        return built;
    }();
    return list;
}

FlashFilter::FlashFilter() {
    declare(L"閃光", kFilter, kVideo, kVideo, L"光効果", true);
    lightColor.noColor = 1;
}

}  // namespace Effect
