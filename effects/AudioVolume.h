#pragma once
// 音量調整: the volume and left/right balance of the object's sound.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class AudioVolume : public BuiltinEffect<AudioVolume> {
public:
    static constexpr wchar_t registryName[] = L"音量調整";
    static constexpr char typeName[] = "class Effect::AudioVolume";

    AudioVolume() { declare(kFilter, kAudio, kAudio, L"音声効果", true); }

    void filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::AudioBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};   // percent
    EffectItemNumber balance{items, L"左右", 0, -100, 100, 0.01};  // percent, > 0 towards the right
};

}  // namespace Effect
