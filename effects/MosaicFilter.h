#pragma once
// モザイク: averages the object's image in square blocks, optionally with a tile bevel.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class MosaicFilter : public BuiltinEffect<MosaicFilter> {
public:
    static constexpr wchar_t registryName[] = L"モザイク";
    static constexpr char typeName[] = "class Effect::MosaicFilter";

    MosaicFilter() { declare(kFilter, kVideo, kVideo, L"加工", true); }

    // Items in declaration order.
    EffectItemNumber size{items, L"サイズ", 12, 1, 2000, 1};  // block size in pixels
    EffectItemCheck tiled{items, L"タイル風", false};
};

}  // namespace Effect
