#pragma once
// フェード: fades the object in at its start and out at its end through the alpha it is drawn with.

#include <memory>

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class FadeFilter : public BuiltinEffect<FadeFilter> {
public:
    static constexpr wchar_t registryName[] = L"フェード";
    static constexpr char typeName[] = "class Effect::FadeFilter";

    FadeFilter() { declare(kFilter, kVideo, kVideo, L"切り替え効果", false); }

    // The factor (0..1) the object's alpha is multiplied by at the section's time.
    double fadeFactor(const Render::RenderSection& section) const;
    // Scales the alpha the object is drawn with; the image passes through untouched.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order (seconds; 0 switches that fade off).
    EffectItemNumber fadeIn{items, L"イン", 0.5, 0, 10, 0.01};
    EffectItemNumber fadeOut{items, L"アウト", 0.5, 0, 10, 0.01};
};

}  // namespace Effect
