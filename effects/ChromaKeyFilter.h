#pragma once
// クロマキー: makes transparent the pixels within a hue and saturation range around a reference colour,
// with spill correction. Its key map also selects the range of 特定色域変換.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ChromaKeyFilter : public BuiltinEffect<ChromaKeyFilter> {
public:
    static constexpr wchar_t registryName[] = L"クロマキー";
    static constexpr char typeName[] = "class Effect::ChromaKeyFilter";

    ChromaKeyFilter() {
        declare(kFilter, kVideo, kVideo, L"抽出", false);
        keyColor.noColor = 1;
    }

    // Items in declaration order.
    EffectItemNumber hueRange{items, L"色相範囲", 16, 0, 256, 1};
    EffectItemNumber saturationRange{items, L"彩度範囲", 96, 0, 256, 1};
    EffectItemNumber boundary{items, L"境界補正", 1, 0, 8, 1};
    // Unset until the user picks one; the filter passes the image through while it is unset.
    EffectItemColor keyColor{items, L"基準色", 0x000000, EffectItemColor::kTypeOptional};
    EffectItemCheck colorCorrection{items, L"色彩補正", false};
    EffectItemCheck transparencyCorrection{items, L"透過補正", false};
};

}  // namespace Effect
