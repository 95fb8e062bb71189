#include "effects/LuminanceKeyFilter.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> LuminanceKeyFilter::modeList() {
    static const std::shared_ptr<const EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create();
        built->add(0, L"暗い部分を透過");
        built->add(1, L"明るい部分を透過");
        built->add(2, L"明暗部分を透過");
        built->add(3, L"明暗部分を透過(補間無し)");
        built->add(4, L"基準部分を透過");
        built->add(5, L"基準部分を透過(補間無し)");
        return built;
    }();
    return list;
}

LuminanceKeyFilter::LuminanceKeyFilter() { declare(L"ルミナンスキー", kFilter, kVideo, kVideo, L"抽出", false); }

}  // namespace Effect
