#pragma once
// 枠線: a rectangular frame, optionally with rounded corners, of a colour or a tiled pattern image round
// the whole image. The image grows by the gap and the line width on every side.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItemColor.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class FrameLineFilter : public BuiltinEffect<FrameLineFilter> {
public:
    static constexpr wchar_t registryName[] = L"枠線";
    static constexpr char typeName[] = "class Effect::FrameLineFilter";

    FrameLineFilter();

    // The scene the pattern shows, or -1.
    std::int32_t getReferenceScene() const override;
    // A single dropped file of the pattern item's types can become the pattern.
    bool canDropFile(const std::vector<std::wstring>& paths) const override;

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -1000, 1000, 1};         // horizontal gap to the image, pixels
    EffectItemNumber y{items, L"Y", 0, -1000, 1000, 1};         // vertical gap
    EffectItemNumber size{items, L"サイズ", 10, 0, 1000, 1};    // line width
    EffectItemNumber roundness{items, L"丸み", 0, 0, 1000, 1};  // corner radius
    EffectItemColor color{items, L"枠色", 0xffffff};
    EffectItemMediaFile pattern{items, L"パターン画像"};
};

}  // namespace Effect
