#pragma once
// リサイズ: scales the image in pixels, by linear enlargement and area-average reduction in two separable
// passes or by nearest-pixel scaling. Its resampler also scales finished frames for export.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ResizeFilter : public BuiltinEffect<ResizeFilter> {
public:
    static constexpr wchar_t registryName[] = L"リサイズ";
    static constexpr char typeName[] = "class Effect::ResizeFilter";

    ResizeFilter() { declare(kFilter, kVideo, kVideo, L"変形", false); }

    // Items in declaration order.
    EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};  // percent
    // Percent, or with ピクセル数でサイズ指定 the target size in pixels at 拡大率 100.
    EffectItemNumber x{items, L"X", 100, 0, 10000, 0.001};
    EffectItemNumber y{items, L"Y", 100, 0, 10000, 0.001};
    EffectItemCheck nearest{items, L"補間なし", false};
    EffectItemCheck pixelSize{items, L"ピクセル数でサイズ指定", false};
};

}  // namespace Effect
