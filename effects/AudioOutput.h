#pragma once
// 音声再生: the output of audio-only objects: volume and pan, then mixing into the scene's block.

#include <memory>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "effects/OutputShaderEffect.h"

namespace Effect {

// 音量 (percent) on both sides, then the linear pan 左右 (-100 .. 100) that only ever lowers one side:
// positive values lower the left channel, negative ones the right. gains are those the object's audio
// filters left.
AudioGains applyVolumeAndPan(AudioGains gains, double volumePercent, double pan);

// The output step of both sound outputs: the items at the section's time applied to the gains the
// object's audio filters left in the section, then the object's block mixed into the scene's block with
// the factors of the enclosing audio group and the layer's volume and balance.
void outputVolumeAndPan(const EffectItemNumber& volume, const EffectItemNumber& pan, Render::RenderSection& section,
                        Media::AudioBuffer& target, const Media::AudioBuffer* object);

class AudioOutput : public BuiltinEffect<AudioOutput>, public OutputAudioEffect {
public:
    static constexpr wchar_t registryName[] = L"音声再生";
    static constexpr char typeName[] = "class Effect::AudioOutput";

    AudioOutput() { declare(kOutput, kAudio, kAudio, L"", false); }

    void outputAudio(Render::RenderSection& section, Media::AudioBuffer& target,
                     std::unique_ptr<Media::AudioBuffer>&& in) override;

    // Items in declaration order. 左右 lowers one side only: 100 silences the left channel.
    EffectItemGroupLabel sound{items, L"音声"};
    EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
    EffectItemNumber pan{items, L"左右", 0, -100, 100, 0.01};
};

}  // namespace Effect
