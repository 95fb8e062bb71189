#include "effects/AudioVolume.h"

#include "effects/SoundLevels.h"
#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

// The samples stay as they are: the output applies the gains when it mixes the object.
void AudioVolume::filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::AudioBuffer>&& in) {
    const float v = static_cast<float>(soundVolume(volume, section) * 0.01);
    section.leftGain *= v;
    section.rightGain *= v;
    const float b = static_cast<float>(soundBalance(balance, section) * 0.01);
    if (b > 0) section.leftGain *= 1.0f - b;
    if (b < 0) section.rightGain *= 1.0f + b;
    out = std::move(in);
}

}  // namespace Effect
