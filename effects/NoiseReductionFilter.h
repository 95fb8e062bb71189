#pragma once
// ノイズ除去: smooths small differences between neighbouring pixels and keeps the edges.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class NoiseReductionFilter : public BuiltinEffect<NoiseReductionFilter> {
public:
    static constexpr wchar_t registryName[] = L"ノイズ除去";
    static constexpr char typeName[] = "class Effect::NoiseReductionFilter";

    NoiseReductionFilter() { declare(kFilter, kVideo, kVideo, L"加工", true); }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
    EffectItemNumber range{items, L"範囲", 2, 1, 8, 1};
    EffectItemNumber threshold{items, L"しきい値", 20, 0, 200, 1};
};

}  // namespace Effect
