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
