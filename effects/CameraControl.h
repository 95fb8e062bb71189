#pragma once
// カメラ制御: shows the objects of the layers below it as a 3-D scene through a perspective camera. Its
// lights, material, bloom and camera scripts are separate camera effects put on the camera object. Placed
// by its eye row (the camera's position) and turned by 傾き; it has no zoom.

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemLayerObject.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MoveEffect.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class CameraControl : public BuiltinEffect<CameraControl, MoveEffect> {
public:
    static constexpr wchar_t registryName[] = L"カメラ制御";
    static constexpr char typeName[] = "class Effect::CameraControl";

    // The sub-media that marks the camera control among the video controls.
    static constexpr std::uint8_t kSubMediaCamera = 4;

    CameraControl() {
        declare(kControl, kVideo, kVideo, L"オブジェクト制御", false);
        // What a 0 means for these rows, shown in place of the number.
        targetLayer.zeroText = L"---";
        focusLayer.zeroText = L"---";
        fieldOfView.zeroText = L"既定値";
        setPlacementItems(&eye, nullptr, &tilt);
        subMedia = kSubMediaCamera;
    }

    // How many following layers the camera covers; 0 covers every following layer.
    EffectItemInteger* getLayerRange() override { return &layerRange; }
    // The section's view moved by X, Y and Z: where the control's anchors stand.
    void getOutputView(OutputView& out, Render::RenderSection& section) override;

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
    EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
    EffectItemNumber z{items, L"Z", -1024, -100000, 100000, 0.01};
    EffectItemNumberGroup eye{items, L"Group", {&x, &y, &z}};
    EffectItemNumber targetX{items, L"目標X", 0, -100000, 100000, 0.01};
    EffectItemNumber targetY{items, L"目標Y", 0, -100000, 100000, 0.01};
    EffectItemNumber targetZ{items, L"目標Z", 0, -100000, 100000, 0.01};
    EffectItemNumberGroup target{items, L"Group2", {&targetX, &targetY, &targetZ}};
    // Layer numbers from 1; 0 names no layer.
    EffectItemLayerObject targetLayer{items, L"目標レイヤー", 0, 0, 1000, 1};
    EffectItemLayerObject focusLayer{items, L"焦点レイヤー", 0, 0, 1000, 1};
    EffectItemNumber tilt{items, L"傾き", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber depthBlur{items, L"深度ぼけ", 0, 0, 20, 0.01};
    // Vertical field of view in degrees; 0 keeps the focal length at which Z = 0 shows at pixel size.
    EffectItemNumber fieldOfView{items, L"視野角", 0, 0, 120, 0.01};
    EffectItemLayerRange layerRange{items, L"対象レイヤー数"};
};

}  // namespace Effect
