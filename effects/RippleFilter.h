#pragma once
// 波紋: rings that spread from a centre point and move the pixels towards or away from it.

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/BuiltinEffect.h"
#include "effects/MoveXYAnchorEffect.h"

namespace Effect {

class RippleFilter : public BuiltinEffect<RippleFilter, MoveXYAnchorEffect> {
public:
    static constexpr wchar_t registryName[] = L"波紋";
    static constexpr char typeName[] = "class Effect::RippleFilter";

    // The anchor stands at the X/Y position items.
    std::vector<EffectItemNumber*> anchorPositionItems() override { return {&centerX, &centerY}; }

    RippleFilter() { declare(kFilter, kVideo, kVideo, L"変形", true); }

    // Items in declaration order. The centre is in pixels from the image centre.
    EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.1};
    EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.1};
    EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
    EffectItemNumber width{items, L"幅", 30, 1, 400, 0.1};          // ring width, pixels
    EffectItemNumber height{items, L"高さ", 15, -400, 400, 0.1};    // wave height, pixels
    EffectItemNumber speed{items, L"速度", 150, -2000, 2000, 0.1};  // pixels per second
    // Plain integers, not animated.
    EffectItemInteger count{items, L"波紋数", 0, 0, 100};               // 0: rings everywhere
    EffectItemInteger interval{items, L"波紋間隔", 0, 0, 100};          // rings left out between two
    EffectItemInteger amplifier{items, L"増幅減衰回数", 0, -100, 100};  // > 0 grow, < 0 fade out
};

}  // namespace Effect
