#pragma once
// 反転 (基本効果): Flips the image vertically or horizontally and inverts its luminance, hue or transparency.

#include "effect/EffectItemCheck.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BasicInvert : public BuiltinEffect<BasicInvert> {
public:
    static constexpr wchar_t registryName[] = L"反転";
    static constexpr char typeName[] = "class Effect::BasicInvert";

    BasicInvert() { declare(kFilter, kVideo, kVideo, L"基本効果", true); }

    // Items in declaration order.
    EffectItemCheck flipVertical{items, L"上下反転", false};
    EffectItemCheck flipHorizontal{items, L"左右反転", false};
    EffectItemCheck invertLuminance{items, L"輝度反転", false};
    EffectItemCheck invertHue{items, L"色相反転", false};
    EffectItemCheck invertAlpha{items, L"透明度反転", false};
};

}  // namespace Effect
