#pragma once
// 映像再生: the output of video files with sound: the placement of 標準描画 for the picture, then the
// volume and pan of 音声再生 for the sound.

#include "effect/EffectItemButton.h"
#include "effect/EffectItemNumber.h"
#include "effects/AudioOutput.h"
#include "effects/BasicOutput.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class MovieOutput : public BuiltinEffect<MovieOutput, BasicOutput>, public OutputAudioEffect {
public:
    static constexpr wchar_t registryName[] = L"映像再生";
    static constexpr char typeName[] = "class Effect::MovieOutput";

    MovieOutput() { declare(kOutput, kVideoAudio, kVideoAudio, L"", false); }

    void outputAudio(Render::RenderSection& section, Media::AudioBuffer& target,
                     std::unique_ptr<Media::AudioBuffer>&& in) override;

    // Declared after the placement items of BasicOutput.
    EffectItemGroupLabel sound{items, L"音声"};
    EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
    EffectItemNumber pan{items, L"左右", 0, -100, 100, 0.01};
};

}  // namespace Effect
