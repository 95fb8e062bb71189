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
    // New instances take this effect's 位置 (the registered prototype's: once at normal speed), as the
    // objects the menus place are made this way.
    std::shared_ptr<EffectBase> newInstance() const override;
    // How many following layers the control covers; 0 covers every following layer.
    EffectItemInteger* getLayerRange() override { return &layerRange; }
    // The moment the layers of the range are looked up at: the section's frame and time become it. On
    // the walk threads, with the control as the section's current object.
    void preInputVideo(Render::RenderSection& section) override;
    // The same for audio without コマ落ち, and the first sample of the frame read from the moment.
    void preInputAudio(Render::RenderSection& section) override;

    // The shown moment of the object's own timeline at frame f, for an object from start to end
    // (inclusive), repeated `repeat` times and held every `skip` frames.
    double mapTime(const Effect::FrameContext& context, std::int32_t start, std::int32_t end, std::int32_t f,
                   std::int32_t repeatCount, std::int32_t skip) const;

    // Items in declaration order.
    // Which moment of the control's own object is shown: 0 its first frame, 100 its last.
    EffectItemNumber position{items, L"位置", 0, 0, 100, 0.001};
    // How many times the range plays over the object's length.
    EffectItemInteger repeat{items, L"繰り返し", 1, 1, 100};
    // Each shown frame is held for this many frames.
    EffectItemInteger frameSkip{items, L"コマ落ち", 1, 1, 100};
    EffectItemLayerRange layerRange{items, L"対象レイヤー数"};

private:
    void runOnceAtNormalSpeed();
};

}  // namespace Effect
