#pragma once
// 境界ぼかし: fades the object's edges to transparent, or softens the edge of its alpha.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BorderBlurFilter : public BuiltinEffect<BorderBlurFilter> {
public:
    static constexpr wchar_t registryName[] = L"境界ぼかし";
    static constexpr char typeName[] = "class Effect::BorderBlurFilter";

    BorderBlurFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", false); }

    // Items in declaration order.
    EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};  // pixels
    EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
    EffectItemCheck alphaEdge{items, L"透明度の境界をぼかす", false};
};

}  // namespace Effect
