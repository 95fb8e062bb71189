#pragma once
// ラスター: rows (or columns) shifted sideways along a sine or a random wave that moves with time.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class RasterFilter : public BuiltinEffect<RasterFilter> {
public:
    static constexpr wchar_t registryName[] = L"ラスター";
    static constexpr char typeName[] = "class Effect::RasterFilter";

    RasterFilter() { declare(kFilter, kVideo, kVideo, L"変形", true); }

    // Items in declaration order.
    EffectItemNumber amplitude{items, L"横幅", 100, 0, 2000, 1};   // pixels
    EffectItemNumber wavelength{items, L"高さ", 100, 0, 2000, 1};  // pixels
    EffectItemNumber cycle{items, L"周期", 1, -40, 40, 0.01};      // cycles per second
    EffectItemCheck vertical{items, L"縦ラスター", false};
    EffectItemCheck random{items, L"ランダム振幅", false};
};

}  // namespace Effect
