#pragma once
// 時間制御(オブジェクト): changes the moment at which the layers below it are looked up: slows, speeds up,
// reverses, holds, repeats or steps them.

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class TimeControl : public BuiltinEffect<TimeControl> {
public:
    static constexpr wchar_t registryName[] = L"時間制御(オブジェクト)";
    static constexpr char typeName[] = "class Effect::TimeControl";

    // The sub-media of the controls that the scene-change menus and the walk treat apart.
    static constexpr std::uint8_t kSubMediaTime = 5;

    TimeControl();

    // On the registry's prototype: 位置 runs linearly (直線移動(時間制御)) from 0 to 100, so a new time
    // control plays its range once at normal speed.
    void onRegister(EffectDefine& define) override;
    // How many following layers the control covers; 0 covers every following layer.
    EffectItemInteger* getLayerRange() override { return &layerRange; }

    // Items in declaration order.
    // Which moment of the control's own object is shown: 0 its first frame, 100 its last.
    EffectItemNumber position{items, L"位置", 0, 0, 100, 0.001};
    // How many times the range plays over the object's length.
    EffectItemInteger repeat{items, L"繰り返し", 1, 1, 100};
    // Each shown frame is held for this many frames.
    EffectItemInteger frameSkip{items, L"コマ落ち", 1, 1, 100};
    EffectItemLayerRange layerRange{items, L"対象レイヤー数"};
};

}  // namespace Effect
