#pragma once
// 拡張色設定: leaves the image alone. It gives a colour item of the effect just before it in the object's
// list three animatable numbers in place of the fixed colour: while an object carries one, its colour
// items are looked up through it.

#include <array>
#include <cstdint>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/FrameContext.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ExpandedColorFilter : public BuiltinEffect<ExpandedColorFilter> {
public:
    static constexpr wchar_t registryName[] = L"拡張色設定";
    static constexpr char typeName[] = "class Effect::ExpandedColorFilter";

    ExpandedColorFilter();

    // R, G and B at the context's time, each rounded to the nearest integer and clamped to 0..255.
    std::array<std::uint8_t, 3> getColorBytes(const FrameContext& context) const;

    // Items in declaration order.
    EffectItemNumber red{items, L"R", 255, 0, 255, 1};
    EffectItemNumber green{items, L"G", 255, 0, 255, 1};
    EffectItemNumber blue{items, L"B", 255, 0, 255, 1};
    EffectItemNumberGroup color{items, L"Group", {&red, &green, &blue}};
};

}  // namespace Effect
