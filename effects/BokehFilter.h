#pragma once
// レンズブラー: a blur over a window shaped like a figure of the figure list, with the highlights
// brightened first as the light strength of ぼかし does.

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSources.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BokehFilter : public BuiltinEffect<BokehFilter> {
public:
    static constexpr wchar_t registryName[] = L"レンズブラー";
    static constexpr char typeName[] = "class Effect::BokehFilter";

    BokehFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", true); }

    // Items in declaration order.
    EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};  // window radius, pixels
    EffectItemNumber lightStrength{items, L"光の強さ", 32, 0, 60, 0.1};
    // The figures of the render resources by index; 1 is 円.
    EffectItemSelect shape{items, L"形状", 1, EffectItemSources::current().figureList()};
    EffectItemCheck keepSize{items, L"サイズ固定", false};
};

}  // namespace Effect
