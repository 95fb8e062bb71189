/*
 * Works out the gains of an object's sound and mixes its block into the scene's. Audio-only
 * objects and movies share one routine, each passing its own volume and pan items. The factors of
 * object, group and layer stay separate up to the mixing call.
 */
#include "effects/AudioOutput.h"

#include "edit/Object.h"
#include "effects/GroupAudioControl.h"
#include "effects/MovieOutput.h"
#include "effects/SoundLevels.h"
#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

AudioGains applyVolumeAndPan(AudioGains gains, double volumePercent, double pan) {
    const auto v = static_cast<float>(volumePercent * 0.01);
    gains.left *= v;
    gains.right *= v;
    // Volume 50 and pan 40 on gains of 1 give left 0.5 * (1 - 0.4) = 0.3 and right 0.5. A pan past
    // 100 either way would make the factor negative and flip the signal, so it has to come in held
    // within that range.
    const double p = pan * 0.01;
    if (p > 0) gains.left = static_cast<float>(gains.left * (1 - p));
    if (p < 0) gains.right = static_cast<float>(gains.right * (1 + p));
    return gains;
}

void outputVolumeAndPan(const EffectItemNumber& volume, const EffectItemNumber& pan, Render::RenderSection& section,
                        Media::AudioBuffer& target, const Media::AudioBuffer* object) {
    if (!object) return;
    // A volume of 0 still mixes the block, with gain 0.
    const AudioGains gains = applyVolumeAndPan(AudioGains{section.leftGain, section.rightGain},
                                               soundVolume(volume, section), soundBalance(pan, section));
    AudioGains group;
    const AudioGains* groupGains = nullptr;
    // Only the group object's first effect is looked at. If it is not a GroupAudioControl,
    // groupGains stays null and no group factor is passed on.
    if (const auto& g = section.groupAudioObject; g && !g->effects.empty()) {
        if (const auto* control = dynamic_cast<const GroupAudioControl*>(g->effects.front().get())) {
            group = AudioGains{control->leftGain, control->rightGain};
            groupGains = &group;
        }
    }
    // Declared outside the branch because layerGains still points to it during the mixing call.
    AudioGains layer;
    const AudioGains* layerGains = nullptr;
    if (section.layerVolume) {
        layer = AudioGains{section.layerVolume->left, section.layerVolume->right};
        layerGains = &layer;
    }
    OutputAudioEffect::mixAudio(gains, groupGains, layerGains, target, *object);
}

void AudioOutput::outputAudio(Render::RenderSection& section, Media::AudioBuffer& target,
                              std::unique_ptr<Media::AudioBuffer>&& in) {
    outputVolumeAndPan(volume, pan, section, target, in.get());
}

void MovieOutput::outputAudio(Render::RenderSection& section, Media::AudioBuffer& target,
                              std::unique_ptr<Media::AudioBuffer>&& in) {
    outputVolumeAndPan(volume, pan, section, target, in.get());
}

}  // namespace Effect
