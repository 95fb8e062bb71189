#pragma once
// 境界ぼかし: fades the object's edges to transparent, or softens the edge of its alpha. Its passes are
// effects/BorderBlurFilter.hlsl; their constants sit in the shared 16-byte constants of the built-in set.

#include <array>
#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/PixelShader.h"

namespace Effect {

class BorderBlurFilter : public BuiltinEffect<BorderBlurFilter> {
public:
    static constexpr wchar_t registryName[] = L"境界ぼかし";
    static constexpr char typeName[] = "class Effect::BorderBlurFilter";

    // The passes' constants, 16 bytes.
    struct Constants {
        std::int32_t range[2] = {0, 0};  // the fade or box radius (horizontal, vertical)
        float divide[2] = {1, 1};        // 1 / (2 × range + 1) per axis
    };
    static_assert(sizeof(Constants) == 16);

    struct CommonResource {
        Media::PixelShader edgeFade;
        Media::PixelShader combine;
        Media::PixelShader alphaBoxHorizontal;
        Media::PixelShader alphaBoxVertical;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    BorderBlurFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", false); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};  // pixels
    EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
    EffectItemCheck alphaEdge{items, L"透明度の境界をぼかす", false};
};

}  // namespace Effect
