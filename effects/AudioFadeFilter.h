#pragma once
// 音量フェード: fades the object's sound in at its start and out at its end.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class AudioFadeFilter : public BuiltinEffect<AudioFadeFilter> {
public:
    static constexpr wchar_t registryName[] = L"音量フェード";
    static constexpr char typeName[] = "class Effect::AudioFadeFilter";

    AudioFadeFilter() { declare(kFilter, kAudio, kAudio, L"音声効果", true); }

    void filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::AudioBuffer>&& in) override;

    // Items in declaration order (seconds; 0 switches that fade off).
    EffectItemNumber fadeIn{items, L"イン", 0.5, 0, 10, 0.01};
    EffectItemNumber fadeOut{items, L"アウト", 0.5, 0, 10, 0.01};
};

}  // namespace Effect
