#pragma once
// 凸エッジ: lightens the inner edges facing the light and darkens the opposite ones, so the shape looks
// raised.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BevelFilter : public BuiltinEffect<BevelFilter> {
public:
    static constexpr wchar_t registryName[] = L"凸エッジ";
    static constexpr char typeName[] = "class Effect::BevelFilter";

    BevelFilter() { declare(kFilter, kVideo, kVideo, L"装飾", false); }

    // Items in declaration order.
    EffectItemNumber width{items, L"幅", 4, 0, 100, 1};  // pixels
    EffectItemNumber height{items, L"高さ", 1, 0, 3, 0.01};
    EffectItemNumber angle{items, L"角度", 45, -3600, 3600, 0.01};  // light direction, degrees
};

}  // namespace Effect
