#pragma once
// 斜めクリッピング: cuts the image along a straight line through a centre point, or keeps (positive 幅) or
// removes (negative 幅) a band around that line. The image keeps its size. Its routine (execute) also
// draws the straight-line transition masks. The passes are effects/LineClipFilter.hlsl.

#include <cstdint>
#include <memory>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/BuiltinEffect.h"
#include "effects/MoveXYAnchorEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class LineClipFilter : public BuiltinEffect<LineClipFilter, MoveXYAnchorEffect> {
public:
    static constexpr wchar_t registryName[] = L"斜めクリッピング";
    static constexpr char typeName[] = "class Effect::LineClipFilter";

    // The anchor stands at the X/Y position items.
    std::vector<EffectItemNumber*> anchorPositionItems() override { return {&centerX, &centerY}; }

    // The passes' constants (slot b0), 32 bytes.
    struct Constants {
        float offset[2] = {0, 0};     // from a pixel centre to the line's point: -(size / 2 + centre)
        float direction[2] = {0, 0};  // the line's normal, towards the kept side
        float length = 1;             // the width of the soft edge: blur + 1
        float range = 0;              // half the band's width; its sign keeps or removes the band
        float padding[2] = {0, 0};
    };
    static_assert(sizeof(Constants) == 32);

    struct CommonResource {
        Media::PixelShader line;
        Media::PixelShader band;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    LineClipFilter() { declare(kFilter, kVideo, kVideo, L"クリッピング", true); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Makes the cut-off side (or the band outside or inside) transparent in place. angle in degrees,
    // width and blur in pixels, the centre in pixels from the image centre. Drawing thread only.
    void execute(std::unique_ptr<Media::ResourceBuffer>& image, float angle, std::int32_t width, float centerX,
                 float centerY, std::int32_t blur);

    // Items in declaration order. The centre is in pixels from the image centre.
    EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.1};
    EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.1};
    EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
    EffectItemNumber angle{items, L"角度", 0, -3600, 3600, 0.01};  // degrees; 0 keeps the upper side
    EffectItemNumber blur{items, L"ぼかし", 1, 0, 2000, 1};        // pixels
    EffectItemNumber width{items, L"幅", 0, -2000, 2000, 1};       // pixels; 0 cuts along the line
};

}  // namespace Effect
