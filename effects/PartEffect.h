#pragma once
// 部分フィルタ: runs the filters of its object on a copy of the frame drawn so far and writes the result
// back inside (or, inverted, outside) a mask shape: a figure, an image file, a scene or a temporary image.

#include <string>
#include <vector>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/BuiltinEffect.h"
#include "effects/MoveXYAnchorEffect.h"

namespace Effect {

class PartEffect : public BuiltinEffect<PartEffect, MoveXYAnchorEffect> {
public:
    static constexpr wchar_t registryName[] = L"部分フィルタ";
    static constexpr char typeName[] = "class Effect::PartEffect";

    // The anchor stands at the X/Y position items.
    std::vector<EffectItemNumber*> anchorPositionItems() override { return {&x, &y}; }

    PartEffect();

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
};

}  // namespace Effect
