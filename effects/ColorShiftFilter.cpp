#include "effects/ColorShiftFilter.h"

#include "effects/OptionList.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> ColorShiftFilter::typeList() {
    static const OptionList list = makeOptionList({L"赤緑A", L"赤青A", L"緑青A", L"赤緑B", L"赤青B", L"緑青B"});
    return list;
}

ColorShiftFilter::ColorShiftFilter() { declare(kFilter, kVideo, kVideo, L"光効果", true); }

}  // namespace Effect
