#include "effects/AudioVolume.h"

#include <algorithm>
#include <cmath>

#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// A script may move an item to any number. One that is no number acts as 0 and one beyond the range as the
// nearer end: a gain that is no number or infinite would turn the whole scene's mix into noise, a negative
// volume would invert the sound, and a balance past full would invert the far channel.
double valueInRange(const EffectItemNumber& item, const Render::RenderSection& section) {
    const double value = item.getValue(section);
    if (std::isnan(value)) return 0;
    const double scale = static_cast<double>(item.scale());
    return std::clamp(value, item.minimum() / scale, item.maximum() / scale);
}

}  // namespace

// The samples stay as they are: the output applies the gains when it mixes the object.
void AudioVolume::filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::AudioBuffer>&& in) {
    const float v = static_cast<float>(valueInRange(volume, section) * 0.01);
    section.leftGain *= v;
    section.rightGain *= v;
    const float b = static_cast<float>(valueInRange(balance, section) * 0.01);
    if (b > 0) section.leftGain *= 1.0f - b;
    if (b < 0) section.rightGain *= 1.0f + b;
    out = std::move(in);
}

}  // namespace Effect
