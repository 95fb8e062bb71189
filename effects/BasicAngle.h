#pragma once
// 回転 (基本効果): Turns the object: X, Y and Z (degrees) are added to its rotation.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BasicAngle : public BuiltinEffect<BasicAngle> {
public:
    static constexpr wchar_t registryName[] = L"回転";
    static constexpr char typeName[] = "class Effect::BasicAngle";

    BasicAngle() { declare(kFilter, kVideo, kVideo, L"基本効果", false); }

    // Changes the section's view and hands the image on as it is.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -3600, 3600, 0.01};
    EffectItemNumber y{items, L"Y", 0, -3600, 3600, 0.01};
    EffectItemNumber z{items, L"Z", 0, -3600, 3600, 0.01};
};

}  // namespace Effect
