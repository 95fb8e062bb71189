#pragma once
// グラデーション: lays a two-colour gradient of one of four shapes over the object's image, inside its
// alpha, with a blend mode and a strength.

#include <cstdint>
#include <memory>

#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effects/BlendModes.h"
#include "effects/BuiltinEffect.h"
#include "effects/MoveXYAnchorEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class GradationFilter : public BuiltinEffect<GradationFilter, MoveXYAnchorEffect> {
public:
    static constexpr wchar_t registryName[] = L"グラデーション";
    static constexpr char typeName[] = "class Effect::GradationFilter";

    // The anchor stands at the X/Y position items.
    std::vector<EffectItemNumber*> anchorPositionItems() override { return {&centerX, &centerY}; }

    // 形状: 0 線形, 1 円形, 2 矩形, 3 凸形.
    static std::shared_ptr<const EffectItemSelect::SharedList> shapeList();

    GradationFilter();

    // The gradient pass's constants (slot b0), 64 bytes.
    struct Constants {
        float col0[4] = {0, 0, 0, 0};  // 開始色, transparent when unset
        float col1[4] = {0, 0, 0, 0};  // 終了色, the same
        float offset[2] = {0, 0};      // from a pixel centre to the gradient's centre
        float direction[2] = {0, -1};  // (sin, -cos) of 角度
        float range = 1;               // 幅, plus 1 for 線形
        std::int32_t type = 0;         // 形状
        float padding[2] = {0, 0};
    };
    static_assert(sizeof(Constants) == 64);

    struct CommonResource {
        Media::PixelShader gradient;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    // Draws the gradient and composites it into the input itself, inside its alpha.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
    EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.1};
    EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.1};
    EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
    EffectItemNumber angle{items, L"角度", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber width{items, L"幅", 100, 0, 2000, 1};
    EffectItemSelect blendMode{items, L"合成モード", BlendModes::kNormal, BlendModes::optionList()};
    EffectItemSelect shape{items, L"形状", 0, shapeList()};
    EffectItemColor startColor{items, L"開始色", 0xffffff, EffectItemColor::kTypeOptional};
    EffectItemColor endColor{items, L"終了色", 0x000000, EffectItemColor::kTypeOptional};  // starts unset
};

}  // namespace Effect
