#pragma once
// シャープ: sharpens the object's image by unsharp masking against a blurred copy.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ShapeFilter : public BuiltinEffect<ShapeFilter> {
public:
    static constexpr wchar_t registryName[] = L"シャープ";
    static constexpr char typeName[] = "class Effect::ShapeFilter";

    ShapeFilter() { declare(kFilter, kVideo, kVideo, L"加工", true); }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 50, 0, 800, 0.1};
    EffectItemNumber range{items, L"範囲", 5, 0, 100, 1};  // blur radius in pixels
};

}  // namespace Effect
