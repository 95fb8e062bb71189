#pragma once
// ライト: a coloured light made from the object's own shape, outside its edges, inside them, or entering
// from the edges as a back light.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class LightFilter : public BuiltinEffect<LightFilter> {
public:
    static constexpr wchar_t registryName[] = L"ライト";
    static constexpr char typeName[] = "class Effect::LightFilter";

    LightFilter() { declare(kFilter, kVideo, kVideo, L"光効果", false); }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 300, 0.1};
    EffectItemNumber spread{items, L"拡散", 25, 0, 500, 1};     // pixels
    EffectItemNumber ratio{items, L"比率", 0, -100, 100, 0.1};  // +100 outside only, -100 inside only
    EffectItemCheck backLight{items, L"逆光", false};
    EffectItemColor color{items, L"色", 0xffffff};
};

}  // namespace Effect
