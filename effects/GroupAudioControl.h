#pragma once
// グループ制御(音声): a volume and a left/right balance for every audio object of the layers below it.

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class GroupAudioControl : public BuiltinEffect<GroupAudioControl> {
public:
    static constexpr wchar_t registryName[] = L"グループ制御(音声)";
    static constexpr char typeName[] = "class Effect::GroupAudioControl";

    GroupAudioControl() { declare(kControl, kAudio, kAudio, L"オブジェクト制御", false); }

    // How many following layers the group covers; 0 covers every following layer.
    EffectItemInteger* getLayerRange() override { return &layerRange; }

    // The frame's gains of the group, times those of the enclosing audio group the section names. Runs on
    // the audio object thread before the tasks of the objects of its range, which read the gains there.
    void controlAudio(Render::RenderSection& section) override;

    // Items in declaration order.
    EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};   // percent
    EffectItemNumber balance{items, L"左右", 0, -100, 100, 0.01};  // percent, > 0 towards the right
    EffectItemLayerRange layerRange{items, L"対象レイヤー数"};

    // Frame state, written by controlAudio.
    float leftGain = 1.0f;
    float rightGain = 1.0f;
};

}  // namespace Effect
