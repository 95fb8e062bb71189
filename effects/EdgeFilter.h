#pragma once
// エッジ抽出: replaces the object's image by its edges drawn in one colour: colour edges, luminance edges
// or alpha edges.

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class EdgeFilter : public BuiltinEffect<EdgeFilter> {
public:
    static constexpr wchar_t registryName[] = L"エッジ抽出";
    static constexpr char typeName[] = "class Effect::EdgeFilter";

    // The passes' constants (slot b0), 32 bytes.
    struct Constants {
        float color[4] = {1, 1, 1, 1};
        float limit = 0;  // しきい値 × 0.01
        float ratio = 1;  // 強さ × 0.01
        float padding[2] = {0, 0};
    };
    static_assert(sizeof(Constants) == 32);

    struct CommonResource {
        Media::PixelShader colourEdges;
        Media::PixelShader luminanceEdges;
        Media::PixelShader alphaEdges;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    EdgeFilter();

    // The edges of the chosen kind in the colour, inside the object's alpha, as a new image.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Keeps at most one of the two edge checks on: checking one clears the other.
    bool itemCommand(ItemCommandRequest& request) override;

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 1000, 0.1};
    EffectItemNumber threshold{items, L"しきい値", 0, -100, 100, 0.01};
    EffectItemColor color{items, L"色", 0xffffff};
    EffectItemCheck luminanceEdges{items, L"輝度エッジを抽出", true};
    EffectItemCheck alphaEdges{items, L"透明度エッジを抽出", false};
};

}  // namespace Effect
