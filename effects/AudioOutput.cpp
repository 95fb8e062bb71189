#include "effects/AudioOutput.h"

#include "effects/MovieOutput.h"
#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

AudioGains applyVolumeAndPan(AudioGains gains, double volumePercent, double pan) {
    const auto v = static_cast<float>(volumePercent * 0.01);
    gains.left *= v;
    gains.right *= v;
    const double p = pan * 0.01;
    if (p > 0) gains.left = static_cast<float>(gains.left * (1 - p));
    if (p < 0) gains.right = static_cast<float>(gains.right * (1 + p));
    return gains;
}

void outputVolumeAndPan(const EffectItemNumber& volume, const EffectItemNumber& pan, Render::RenderSection& section,
                        AudioGains gains, const AudioGains* group, Media::AudioBuffer& target,
                        const Media::AudioBuffer* object) {
    if (!object) return;
    // A volume of 0 still mixes the block, with gain 0.
    gains = applyVolumeAndPan(gains, volume.getValue(section), pan.getValue(section));
    OutputAudioEffect::mixAudio(gains, group, nullptr, target, *object);
}

// The gains the audio filters left and an enclosing audio group's factors come with the audio section,
// which the audio render worker fills; until it does, the object's own gains start at unity.
void AudioOutput::outputAudio(Render::RenderSection& section, Media::AudioBuffer& target,
                              std::unique_ptr<Media::AudioBuffer>&& in) {
    outputVolumeAndPan(volume, pan, section, AudioGains{}, nullptr, target, in.get());
}

void MovieOutput::outputAudio(Render::RenderSection& section, Media::AudioBuffer& target,
                              std::unique_ptr<Media::AudioBuffer>&& in) {
    outputVolumeAndPan(volume, pan, section, AudioGains{}, nullptr, target, in.get());
}

}  // namespace Effect
