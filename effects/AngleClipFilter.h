#pragma once
// 扇クリッピング: cuts a fan (a circular sector) out of the image around a centre point. The image keeps
// its size. Its routine (execute) also draws the clock-hand transition masks. The passes are
// effects/AngleClipFilter.hlsl.

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/BuiltinEffect.h"
#include "effects/MoveXYAnchorEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class AngleClipFilter : public BuiltinEffect<AngleClipFilter, MoveXYAnchorEffect> {
public:
    static constexpr wchar_t registryName[] = L"扇クリッピング";
    static constexpr char typeName[] = "class Effect::AngleClipFilter";

    // The anchor stands at the X/Y position items.
    std::vector<EffectItemNumber*> anchorPositionItems() override { return {&centerX, &centerY}; }

    // The passes' constants (slot b0), 48 bytes.
    struct Constants {
        float offset[2] = {0, 0};      // from a pixel centre to the fan's apex: -(size / 2 + centre)
        float directionS[2] = {0, 0};  // normal of the start edge
        float directionE[2] = {0, 0};  // normal of the end edge
        float directionL[2] = {0, 0};  // the side of the apex the fan opens to
        float range = 0;               // half the soft edge, pixels
        float limit = 0;               // the apex's softening, pixels
        float padding[2] = {0, 0};
    };
    static_assert(sizeof(Constants) == 48);

    struct CommonResource {
        Media::PixelShader narrowFan;  // a fan below 180 degrees
        Media::PixelShader wideFan;    // 180 degrees and more
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    AngleClipFilter() { declare(kFilter, kVideo, kVideo, L"クリッピング", true); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Makes the fan from `reference` over `rangeAngle` degrees transparent in place (centred: the fan is
    // centred on `reference`). The centre is in pixels from the image centre. Drawing thread only.
    void execute(std::unique_ptr<Media::ResourceBuffer>& image, float reference, float rangeAngle, float centerX,
                 float centerY, std::int32_t blur, bool centred);

    // Items in declaration order. The centre is in pixels from the image centre; angles in degrees.
    EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.1};
    EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.1};
    EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
    EffectItemNumber baseAngle{items, L"基準角", 0, -3600, 3600, 0.01};
    EffectItemNumber rangeAngle{items, L"範囲角", 90, -360, 360, 0.01};
    EffectItemNumber blur{items, L"ぼかし", 1, 0, 2000, 1};  // pixels
    EffectItemCheck centred{items, L"基準角を中央にする", false};
};

}  // namespace Effect
