#pragma once
// 拡張色設定: leaves the image alone. It gives a colour item of the effect just before it in the object's
// list three animatable numbers in place of the fixed colour: while an object carries one, its colour
// items are looked up through it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/FrameContext.h"
#include "effects/BuiltinEffect.h"

namespace Render {
class RenderSection;
}

namespace Effect {

class EffectItemColor;

class ExpandedColorFilter : public BuiltinEffect<ExpandedColorFilter> {
public:
    static constexpr wchar_t registryName[] = L"拡張色設定";
    static constexpr char typeName[] = "class Effect::ExpandedColorFilter";

    ExpandedColorFilter();

    // The image passes through: the effect only drives the colours of the effect before it.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // R, G and B at the context's time, each rounded to the nearest integer and clamped to 0..255.
    std::array<std::uint8_t, 3> getColorBytes(const FrameContext& context) const;

    // The colour (RGB / 255, alpha 1) that the filters draw a colour item of owner with at the section.
    // While the section's extended colour switch is on, the k-th colour item of owner (counted from 0) is
    // driven by the k-th of the 拡張色設定 effects that directly follow owner in its object's list (after
    // an input, behind its output), when all of the first k + 1 of them are there; otherwise, and when owner
    // is in no list the section knows, the item's own colour.
    static std::array<float, 4> lookupColor(const Render::RenderSection& section, const EffectBase& owner,
                                            const EffectItemColor& item);
    // The bytes the lookup reads: the driving 拡張色設定's R, G, B, else the item's own.
    static std::array<std::uint8_t, 3> lookupColorBytes(const Render::RenderSection& section, const EffectBase& owner,
                                                        const EffectItemColor& item);

    // Items in declaration order.
    EffectItemNumber red{items, L"R", 255, 0, 255, 1};
    EffectItemNumber green{items, L"G", 255, 0, 255, 1};
    EffectItemNumber blue{items, L"B", 255, 0, 255, 1};
    EffectItemNumberGroup color{items, L"Group", {&red, &green, &blue}};
};

}  // namespace Effect
