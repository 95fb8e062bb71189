#include "effects/LuminanceKeyFilter.h"

#include "effects/OptionList.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> LuminanceKeyFilter::modeList() {
    static const OptionList list =
        makeOptionList({L"暗い部分を透過", L"明るい部分を透過", L"明暗部分を透過", L"明暗部分を透過(補間無し)",
                        L"基準部分を透過", L"基準部分を透過(補間無し)"});
    return list;
}

LuminanceKeyFilter::LuminanceKeyFilter() { declare(kFilter, kVideo, kVideo, L"抽出", false); }

}  // namespace Effect
