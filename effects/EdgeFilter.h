#pragma once
// エッジ抽出: replaces the object's image by its edges drawn in one colour: colour edges, luminance edges
// or alpha edges.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class EdgeFilter : public BuiltinEffect<EdgeFilter> {
public:
    static constexpr wchar_t registryName[] = L"エッジ抽出";
    static constexpr char typeName[] = "class Effect::EdgeFilter";

    EdgeFilter();

    // Keeps at most one of the two edge checks on: checking one clears the other.
    bool itemCommand(ItemCommandRequest& request) override;

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 1000, 0.1};
    EffectItemNumber threshold{items, L"しきい値", 0, -100, 100, 0.01};
    EffectItemColor color{items, L"色", 0xffffff};
    EffectItemCheck luminanceEdges{items, L"輝度エッジを抽出", true};
    EffectItemCheck alphaEdges{items, L"透明度エッジを抽出", false};
};

}  // namespace Effect
