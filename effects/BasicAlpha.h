#pragma once
// 透明度 (基本効果): Fades the object by 透明度 percent.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BasicAlpha : public BuiltinEffect<BasicAlpha> {
public:
    static constexpr wchar_t registryName[] = L"透明度";
    static constexpr char typeName[] = "class Effect::BasicAlpha";

    BasicAlpha() { declare(kFilter, kVideo, kVideo, L"基本効果", false); }

    // Changes the section's view and hands the image on as it is.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    EffectItemNumber transparency{items, L"透明度", 0, 0, 100, 0.01};
};

}  // namespace Effect
