#pragma once
// ぼかし: a box blur applied twice per axis (a triangular kernel), optionally brightening the highlights
// before it so that bright parts spread further. Its blur is also the shared softening routine that other
// effects and the transition masks call on the registered prototype.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BokashiFilter : public BuiltinEffect<BokashiFilter> {
public:
    static constexpr wchar_t registryName[] = L"ぼかし";
    static constexpr char typeName[] = "class Effect::BokashiFilter";

    BokashiFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", true); }

    // Items in declaration order.
    EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};          // blur radius, pixels
    EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};  // > 0 shortens the vertical radius
    EffectItemNumber lightStrength{items, L"光の強さ", 0, 0, 60, 0.1};
    EffectItemCheck keepSize{items, L"サイズ固定", false};
};

}  // namespace Effect
