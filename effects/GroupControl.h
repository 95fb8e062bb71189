#pragma once
// グループ制御: moves, turns and scales the video objects of the layers below it as one body and gives
// them a perspective of their own, centred on the group's position. Placed by its position row, 拡大率
// and Z軸回転.

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MoveEffect.h"
#include "effects/BuiltinEffect.h"
#include "media/VectorMath.h"
#include "render/ControlMatrices.h"

namespace Effect {

class GroupControl : public BuiltinEffect<GroupControl, MoveEffect>, public Render::GroupMatrices {
public:
    static constexpr wchar_t registryName[] = L"グループ制御";
    static constexpr char typeName[] = "class Effect::GroupControl";

    GroupControl() {
        declare(kControl, kVideo, kVideo, L"オブジェクト制御", false);
        setPlacementItems(&position, &zoom, &rotationZ);
    }

    // How many following layers the group covers; 0 covers every following layer.
    EffectItemInteger* getLayerRange() override { return &layerRange; }
    // The section's view moved by X, Y and Z: where the control's anchors stand.
    void getOutputView(OutputView& out, Render::RenderSection& section) override;
    // The frame's placement and projection of the range, combined with the enclosing group's that the
    // section names. Runs on the video object thread before the tasks of the objects of its range.
    void controlVideo(Render::RenderSection& section) override;

    const Media::Matrix4& groupPlacement() const override { return placement_; }
    const Media::Matrix4& groupProjection() const override { return projection_; }
    bool hasGroupProjection() const override { return projected_; }
    std::int32_t enclosingGroupLayer() const override { return enclosingLayer_; }
    void setEnclosingGroupLayer(std::int32_t layer) override { enclosingLayer_ = layer; }
    std::int32_t enclosingGroupStart() const override { return enclosingStart_; }
    void setEnclosingGroupStart(std::int32_t frame) override { enclosingStart_ = frame; }
    // Whether this group and every enclosing one only move in X and Y (the object anchors stay 2-D).
    bool isFlat() const { return flat_; }

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
    EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
    EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
    EffectItemNumber rotationX{items, L"X軸回転", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber rotationY{items, L"Y軸回転", 0, -3600, 3600, 0.01};
    EffectItemNumber rotationZ{items, L"Z軸回転", 0, -3600, 3600, 0.01};
    EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};  // percent
    EffectItemLayerRange layerRange{items, L"対象レイヤー数"};

private:
    // Frame state. Until the first controlVideo the group places nothing and the objects keep the screen
    // projection of their frame.
    Media::Matrix4 placement_ = Media::Matrix4::identity();
    Media::Matrix4 projection_ = Media::Matrix4::identity();
    bool projected_ = false;
    bool flat_ = true;
    std::int32_t enclosingLayer_ = -1;
    std::int32_t enclosingStart_ = -1;
};

}  // namespace Effect
