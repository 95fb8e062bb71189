#pragma once
// 極座標変換: the image bent into a ring round a centre: the top row on the inner radius, the bottom row on
// the outer one, the columns running round.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class PolarFilter : public BuiltinEffect<PolarFilter> {
public:
    static constexpr wchar_t registryName[] = L"極座標変換";
    static constexpr char typeName[] = "class Effect::PolarFilter";

    PolarFilter() { declare(kFilter, kVideo, kVideo, L"変形", false); }

    // Items in declaration order.
    EffectItemNumber centerWidth{items, L"中心幅", 0, 0, 2000, 1};    // inner radius, pixels
    EffectItemNumber zoom{items, L"拡大率", 100, 100, 800, 0.01};     // percent
    EffectItemNumber rotation{items, L"回転", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber swirl{items, L"渦巻", 0, -8, 8, 0.001};          // turns
};

}  // namespace Effect
