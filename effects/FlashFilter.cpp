#include "effects/FlashFilter.h"

#include "effects/OptionList.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> FlashFilter::compositeList() {
    static const OptionList list = makeOptionList({L"前方に合成", L"後方に合成", L"光成分のみ"});
    return list;
}

FlashFilter::FlashFilter() {
    declare(kFilter, kVideo, kVideo, L"光効果", true);
    lightColor.noColor = 1;
}

}  // namespace Effect
