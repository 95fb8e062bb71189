#pragma once
// 特定色域変換: replaces the colours in a hue and saturation range around a "before" colour by an "after"
// colour, keeping the pixels' relative luminance.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ColorChangeFilter : public BuiltinEffect<ColorChangeFilter> {
public:
    static constexpr wchar_t registryName[] = L"特定色域変換";
    static constexpr char typeName[] = "class Effect::ColorChangeFilter";

    ColorChangeFilter() {
        declare(kFilter, kVideo, kVideo, L"色調整", true);
        before.noColor = 1;
    }

    // Items in declaration order.
    EffectItemNumber hueRange{items, L"色相範囲", 16, 0, 256, 1};
    EffectItemNumber saturationRange{items, L"彩度範囲", 96, 0, 256, 1};
    EffectItemNumber boundary{items, L"境界補正", 1, 0, 8, 1};
    EffectItemColor before{items, L"変換前の色", 0x000000, EffectItemColor::kTypeOptional};  // starts unset
    EffectItemColor after{items, L"変換後の色", 0xffffff, EffectItemColor::kTypeOptional};
    EffectItemCheck colorCorrection{items, L"色彩補正", false};
};

}  // namespace Effect
