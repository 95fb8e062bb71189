#pragma once
// 音声再生: the output of audio-only objects: volume and pan, then mixing into the scene's block.

#include "effect/EffectItemButton.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class AudioOutput : public BuiltinEffect<AudioOutput> {
public:
    static constexpr wchar_t registryName[] = L"音声再生";
    static constexpr char typeName[] = "class Effect::AudioOutput";

    AudioOutput() { declare(kOutput, kAudio, kAudio, L"", false); }

    // Items in declaration order. 左右 lowers one side only: 100 silences the left channel.
    EffectItemGroupLabel sound{items, L"音声"};
    EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
    EffectItemNumber pan{items, L"左右", 0, -100, 100, 0.01};
};

}  // namespace Effect
