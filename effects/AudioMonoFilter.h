#pragma once
// モノラル化: mixes the two channels of the object's sound into one signal on both.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class AudioMonoFilter : public BuiltinEffect<AudioMonoFilter> {
public:
    static constexpr wchar_t registryName[] = L"モノラル化";
    static constexpr char typeName[] = "class Effect::AudioMonoFilter";

    AudioMonoFilter() { declare(kFilter, kAudio, kAudio, L"音声効果", true); }

    void filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::AudioBuffer>&& in) override;

    // Items in declaration order.
    // Percent: > 0 weakens the left channel's share, < 0 the right one's; 100 takes the right only.
    EffectItemNumber ratio{items, L"比率", 0, -100, 100, 0.01};
};

}  // namespace Effect
