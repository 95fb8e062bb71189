#include "effects/WipeFilter.h"

#include "effects/OptionList.h"

namespace Effect {

namespace {

std::shared_ptr<const EffectItemSelect::SharedList>& currentList() {
    static std::shared_ptr<const EffectItemSelect::SharedList> list =
        makeOptionList(WipeFilter::builtinTransitionNames());
    return list;
}

}  // namespace

const std::vector<std::wstring>& WipeFilter::builtinTransitionNames() {
    static const std::vector<std::wstring> names = {L"ワイプ(円)", L"ワイプ(四角)", L"ワイプ(時計)",  L"ワイプ(横)",
                                                    L"ワイプ(縦)", L"ワイプ(星型)", L"ワイプ(ハート)"};
    return names;
}

std::shared_ptr<const EffectItemSelect::SharedList> WipeFilter::transitionList() { return currentList(); }

void WipeFilter::setTransitionNames(const std::vector<std::wstring>& names) {
    // An empty list would leave the item's value 0 without a name, which no file could store.
    currentList() = makeOptionList(names.empty() ? builtinTransitionNames() : names);
}

WipeFilter::WipeFilter() { declare(kFilter, kVideo, kVideo, L"切り替え効果", false); }

}  // namespace Effect
