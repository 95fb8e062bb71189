#pragma once
// ルミナンスキー: makes parts of the object's image transparent by their luminance.

#include <memory>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class LuminanceKeyFilter : public BuiltinEffect<LuminanceKeyFilter> {
public:
    static constexpr wchar_t registryName[] = L"ルミナンスキー";
    static constexpr char typeName[] = "class Effect::LuminanceKeyFilter";

    // モード: 0 暗い部分を透過 ... 5 基準部分を透過(補間無し).
    static std::shared_ptr<const EffectItemSelect::SharedList> modeList();

    LuminanceKeyFilter();

    // Items in declaration order (levels on a 0 to 4096 scale).
    EffectItemNumber reference{items, L"基準輝度", 2048, -4096, 8192, 1};
    EffectItemNumber range{items, L"輝度範囲", 512, 0, 4096, 1};
    EffectItemSelect mode{items, L"モード", 0, modeList()};
};

}  // namespace Effect
