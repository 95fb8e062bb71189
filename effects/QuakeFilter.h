#pragma once
// 振動: shakes the whole object; the image passes unchanged and only the object's placement moves.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class QuakeFilter : public BuiltinEffect<QuakeFilter> {
public:
    static constexpr wchar_t registryName[] = L"振動";
    static constexpr char typeName[] = "class Effect::QuakeFilter";

    QuakeFilter() { declare(kFilter, kVideo, kVideo, L"アニメーション効果", false); }

    // Items in declaration order: the largest offsets in pixels, and the period in frames.
    EffectItemNumber x{items, L"X", 10, -500, 500, 1};
    EffectItemNumber y{items, L"Y", 10, -500, 500, 1};
    EffectItemNumber z{items, L"Z", 0, -500, 500, 1};
    EffectItemNumber period{items, L"周期", 1, 1, 100, 1};
    EffectItemCheck randomStrength{items, L"ランダムに強さを変える", true};
    EffectItemCheck complex{items, L"複雑に振動", false};  // octaves of halved periods added
};

}  // namespace Effect
