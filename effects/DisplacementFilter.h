#pragma once
// ディスプレイスメントマップ: pixels moved, scaled or turned by the red and green of a map image (a figure,
// a file, a scene or a temporary image) placed like the mask of マスク.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"
#include "effects/MoveXYAnchorEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class DisplacementFilter : public BuiltinEffect<DisplacementFilter, MoveXYAnchorEffect> {
public:
    static constexpr wchar_t registryName[] = L"ディスプレイスメントマップ";
    static constexpr char typeName[] = "class Effect::DisplacementFilter";

    // The anchor stands at the X/Y position items.
    std::vector<EffectItemNumber*> anchorPositionItems() override { return {&x, &y}; }

    // 変形方法 values.
    static constexpr std::int32_t kMove = 0;    // 移動変形
    static constexpr std::int32_t kScale = 1;   // 拡大変形
    static constexpr std::int32_t kRotate = 2;  // 回転変形

    static std::shared_ptr<const EffectItemSelect::SharedList> methodList();

    DisplacementFilter();

    // A change of 変形方法 changes which amount rows the block shows: the window rebuilds the rows and the
    // views redraw when the section closes.
    bool itemCommand(ItemCommandRequest& request) override;
    // Shows only the amounts of the chosen method.
    void updateItemVisibility() override;
    // The scene the map shows, or -1.
    std::int32_t getReferenceScene() const override { return map.scene; }
    // A single dropped still-image file can become the map.
    bool canDropFile(const std::vector<std::wstring>& paths) const override;

    // The map passes' constants (slot b0), 48 bytes.
    struct Constants {
        float offset[2] = {};           // output pixel to the map centre
        float len[2] = {};              // the movement of one unit of map colour
        float inverseMaskSize[2] = {};  // 1 / the map's extent
        float angleS = 0;               // the map's rotation
        float angleC = 1;
        std::int32_t type = 0;  // 変形方法
        float padding[3] = {};
    };
    static_assert(sizeof(Constants) == 48);
    struct CommonResource {
        Media::PixelShader moveScale;
        Media::PixelShader rotate;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    // The map as マスク takes it: pre-loaded on the walk, a scene at the object's time.
    void preInputVideo(Render::RenderSection& section) override;
    bool isReferenceScene(const Edit::Scene& scene) const override;
    bool getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const override;
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -5000, 5000, 0.1};  // map centre, pixels from the image centre
    EffectItemNumber y{items, L"Y", 0, -5000, 5000, 0.1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber rotation{items, L"回転", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber size{items, L"サイズ", 200, 0, 4000, 1};
    EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.001};
    EffectItemNumber blur{items, L"ぼかし", 5, 0, 1000, 1};
    EffectItemNumber moveX{items, L"変形X", 0, -5000, 5000, 0.01};  // pixels
    EffectItemNumber moveY{items, L"変形Y", 0, -5000, 5000, 0.01};
    EffectItemNumber scale{items, L"拡大変形", 0, -5000, 5000, 0.01};  // percent
    EffectItemNumber scaleAspect{items, L"拡大縦横", 0, -100, 100, 0.001};
    EffectItemNumber turn{items, L"回転変形", 0, -5000, 5000, 0.01};  // percent of two turns
    EffectItemSelect method{items, L"変形方法", kMove, methodList()};
    EffectItemMaskSelect map{items, L"マップの種類"};  // starts with figure 1 (円)
    EffectItemCheck fitSceneLength{items, L"シーンの長さを合わせる", false};
    EffectItemCheck fitImage{items, L"元のサイズに合わせる", false};
};

}  // namespace Effect
