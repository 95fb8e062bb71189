#pragma once
// 部分フィルタ: runs the filters of its object on a copy of the frame drawn so far and writes the result
// back inside (or, inverted, outside) a mask shape: a figure, an image file, a scene or a temporary image.

#include <cstdint>
#include <memory>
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

class PartEffect : public BuiltinEffect<PartEffect, MoveXYAnchorEffect> {
public:
    static constexpr wchar_t registryName[] = L"部分フィルタ";
    static constexpr char typeName[] = "class Effect::PartEffect";

    // The anchor stands at the X/Y position items.
    std::vector<EffectItemNumber*> anchorPositionItems() override { return {&x, &y}; }

    // The composite's constants (slot b0), 32 bytes.
    struct Constants {
        std::int32_t offset[2] = {0, 0};    // from a frame pixel to its pixel of the filtered copy
        float offsetMask[2] = {0, 0};       // from a frame pixel centre to the mask centre
        float inverseMaskSize[2] = {1, 1};  // 1 / the mask's extent on the frame
        float angleS = 0;                   // sin and cos of 回転
        float angleC = 1;
    };
    static_assert(sizeof(Constants) == 32);

    struct CommonResource {
        Media::PixelShader composite;  // effects/PartEffect.hlsl
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    PartEffect();

    // Queues the mask's file in the pre-load cache (scene walk).
    void preInputVideo(Render::RenderSection& section) override;
    // The section's view without placement: the object's filters and anchors work in frame coordinates
    // around the frame centre.
    void getOutputView(OutputView& out, Render::RenderSection& section) override;
    // Runs the object's filters (and those of the filter objects below it) over a copy of the frame and
    // writes the result back where the mask is bright (or, inverted, where it is dark). A chain without an
    // image or a mask that cannot be had leaves the frame as it is.
    void controlVideo(Render::RenderSection& section) override;

    // The mask's outline (nothing for 背景), its cross, and while the position moves the section points and
    // the motion path.
    void makeAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry, std::uint32_t width,
                    std::uint32_t height) override;
    void setCurrentAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                          std::uint32_t flags) override;
    void setSectionAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry, std::int32_t point,
                          std::uint32_t flags) override;

    bool isReferenceScene(const Edit::Scene& scene) const override;
    bool getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const override;

    // The scene the mask shows, or -1.
    std::int32_t getReferenceScene() const override { return mask.scene; }
    // A single dropped still-image file can become the mask.
    bool canDropFile(const std::vector<std::wstring>& paths) const override;

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -5000, 5000, 1};  // mask centre, pixels from the frame centre
    EffectItemNumber y{items, L"Y", 0, -5000, 5000, 1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber rotation{items, L"回転", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber size{items, L"サイズ", 100, 0, 4000, 1};
    EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};  // > 0 narrows, < 0 flattens
    EffectItemNumber blur{items, L"ぼかし", 0, 0, 1000, 1};
    EffectItemMaskSelect mask{items, L"マスクの種類"};  // starts with figure 1 (円)
    EffectItemCheck fitSceneLength{items, L"シーンの長さを合わせる", false};
    EffectItemCheck invert{items, L"マスクの反転", false};

    // The mask's size on the frame as last drawn (the anchors' outline); 0 × 0 before the first mask.
    // Object thread only.
    std::int32_t maskWidth = 0;
    std::int32_t maskHeight = 0;

private:
    // The mask's outline at the section's time, at ("X", "Y") and turned by "回転".
    void addMaskOutline(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                        std::uint32_t flags);
};

}  // namespace Effect
