#pragma once
// カラーキー: makes transparent the pixels within a luminance and colour-difference box around a
// reference colour.

#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ColorKeyFilter : public BuiltinEffect<ColorKeyFilter> {
public:
    static constexpr wchar_t registryName[] = L"カラーキー";
    static constexpr char typeName[] = "class Effect::ColorKeyFilter";

    ColorKeyFilter() {
        declare(kFilter, kVideo, kVideo, L"抽出", false);
        keyColor.noColor = 1;
    }

    // Items in declaration order (ranges on a 0 to 4096 scale).
    EffectItemNumber luminanceRange{items, L"輝度範囲", 400, 0, 4096, 1};
    EffectItemNumber differenceRange{items, L"色差範囲", 400, 0, 4096, 1};
    EffectItemNumber boundary{items, L"境界補正", 1, 0, 80, 1};
    // Unset until the user picks one; the filter passes the image through while it is unset.
    EffectItemColor keyColor{items, L"基準色", 0x000000, EffectItemColor::kTypeOptional};
};

}  // namespace Effect
