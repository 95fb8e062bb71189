#pragma once
// 縁取り: a soft outline of a colour, or of a tiled pattern image, round the opaque parts of the object.
// The image grows by the outline size on every side.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItemColor.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BorderFilter : public BuiltinEffect<BorderFilter> {
public:
    static constexpr wchar_t registryName[] = L"縁取り";
    static constexpr char typeName[] = "class Effect::BorderFilter";

    BorderFilter();

    // The scene the pattern shows, or -1.
    std::int32_t getReferenceScene() const override;
    // A single dropped file of the pattern item's types can become the pattern.
    bool canDropFile(const std::vector<std::wstring>& paths) const override;

    // Items in declaration order.
    EffectItemNumber size{items, L"サイズ", 5, 0, 500, 1};  // pixels
    EffectItemNumber blur{items, L"ぼかし", 5, 0, 100, 1};  // percent of the size
    EffectItemColor color{items, L"縁色", 0xffffff};
    EffectItemMediaFile pattern{items, L"パターン画像"};  // used in place of the colour when set
};

}  // namespace Effect
