#pragma once
// 色ずれ: two of the three colour channels shifted in opposite directions, like a misregistered print.

#include <memory>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ColorShiftFilter : public BuiltinEffect<ColorShiftFilter> {
public:
    static constexpr wchar_t registryName[] = L"色ずれ";
    static constexpr char typeName[] = "class Effect::ColorShiftFilter";

    // 赤緑A (0), 赤青A, 緑青A, 赤緑B, 赤青B, 緑青B (5). The A kinds scale the shifted colour by its coverage.
    static std::shared_ptr<const EffectItemSelect::SharedList> typeList();

    ColorShiftFilter();

    // Items in declaration order.
    EffectItemNumber width{items, L"ずれ幅", 5, 0, 2000, 0.1};      // pixels
    EffectItemNumber angle{items, L"角度", 90, -3600, 3600, 0.01};  // degrees; 90 shifts horizontally
    EffectItemNumber strength{items, L"強さ", 100, 0, 100, 1};
    EffectItemSelect type{items, L"色ずれの種類", 0, typeList()};
};

}  // namespace Effect
