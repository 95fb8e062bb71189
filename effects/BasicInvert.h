#pragma once
// 反転 (基本効果): Flips the image vertically or horizontally and inverts its luminance, hue or transparency.

#include "effect/EffectItemCheck.h"
#include "effects/BuiltinEffect.h"
#include "media/PixelShader.h"

namespace Effect {

class BasicInvert : public BuiltinEffect<BasicInvert> {
public:
    static constexpr wchar_t registryName[] = L"反転";
    static constexpr char typeName[] = "class Effect::BasicInvert";

    // The three passes, made once on the prototype; they draw with the built-in shaders' shared block.
    struct CommonResource {
        Media::PixelShader flip;
        Media::PixelShader colour;
        Media::PixelShader alpha;
    };
    // Null in a process without a GPU service; a pass that cannot be made throws.
    static std::shared_ptr<CommonResource> makeCommonResource();

    BasicInvert() { declare(kFilter, kVideo, kVideo, L"基本効果", true); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemCheck flipVertical{items, L"上下反転", false};
    EffectItemCheck flipHorizontal{items, L"左右反転", false};
    EffectItemCheck invertLuminance{items, L"輝度反転", false};
    EffectItemCheck invertHue{items, L"色相反転", false};
    EffectItemCheck invertAlpha{items, L"透明度反転", false};
};

}  // namespace Effect
