#pragma once
// マスク: the object multiplied by the brightness of a shape, an image file, a scene or a temporary image,
// placed, turned, scaled and blurred as set; inverted, the covered part is removed instead.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/BuiltinEffect.h"
#include "effects/MoveXYAnchorEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class MaskFilter : public BuiltinEffect<MaskFilter, MoveXYAnchorEffect> {
public:
    static constexpr wchar_t registryName[] = L"マスク";
    static constexpr char typeName[] = "class Effect::MaskFilter";

    // The anchor stands at the X/Y position items.
    std::vector<EffectItemNumber*> anchorPositionItems() override { return {&x, &y}; }

    // The mask pass's constants (slot b0), 32 bytes.
    struct Constants {
        float offset[2] = {0, 0};           // from a pixel centre to the mask centre: -(size / 2 + X/Y)
        float inverseMaskSize[2] = {1, 1};  // 1 / the mask's extent on the image
        float angleS = 0;                   // sin and cos of 回転
        float angleC = 1;
        float padding[2] = {0, 0};
    };
    static_assert(sizeof(Constants) == 32);

    struct CommonResource {
        Media::PixelShader mask;  // effects/MaskFilter.hlsl
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    MaskFilter();

    // Queues the mask's file in the pre-load cache (scene walk).
    void preInputVideo(Render::RenderSection& section) override;
    // Multiplies the image by the mask's brightness (or by one minus it, inverted); the size stays.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // The scene the mask shows, or -1.
    std::int32_t getReferenceScene() const override { return mask.scene; }
    bool isReferenceScene(const Edit::Scene& scene) const override;
    // On entry `out` holds the object's length in seconds; on return the time from the object's start at
    // which frame n of the scene is shown.
    bool getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const override;
    // A single dropped still-image file can become the mask.
    bool canDropFile(const std::vector<std::wstring>& paths) const override;

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -5000, 5000, 0.1};  // mask centre, pixels from the image centre
    EffectItemNumber y{items, L"Y", 0, -5000, 5000, 0.1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber rotation{items, L"回転", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber size{items, L"サイズ", 100, 0, 4000, 1};         // the mask's longer side, pixels
    EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};    // > 0 narrows, < 0 flattens
    EffectItemNumber blur{items, L"ぼかし", 0, 0, 1000, 1};
    EffectItemMaskSelect mask{items, L"マスクの種類"};  // starts with figure 1 (円)
    EffectItemCheck fitSceneLength{items, L"シーンの長さを合わせる", false};
    EffectItemCheck invert{items, L"マスクの反転", false};
    EffectItemCheck fitImage{items, L"元のサイズに合わせる", false};  // the mask stretched over the image
};

}  // namespace Effect
