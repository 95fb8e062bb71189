#include "effects/AudioVolume.h"

#include <algorithm>
#include <cmath>

#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// A script may move an item to any number. One that is no number acts as 0: a gain that is no number would
// turn the whole scene's mix into noise. A volume below 0 would invert the sound and acts as 0; one above
// the range is a script's amplification and stays, but an infinite one is held at the range's end. A
// balance past full would invert the far channel and is held at its end.
double volumeOf(const EffectItemNumber& item, const Render::RenderSection& section) {
    const double value = item.getValue(section);
    if (std::isnan(value) || value < 0) return 0;
    return std::isinf(value) ? item.maximum() / static_cast<double>(item.scale()) : value;
}

double balanceOf(const EffectItemNumber& item, const Render::RenderSection& section) {
    const double value = item.getValue(section);
    if (std::isnan(value)) return 0;
    const double scale = static_cast<double>(item.scale());
    return std::clamp(value, item.minimum() / scale, item.maximum() / scale);
}

}  // namespace

// The samples stay as they are: the output applies the gains when it mixes the object.
void AudioVolume::filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::AudioBuffer>&& in) {
    const float v = static_cast<float>(volumeOf(volume, section) * 0.01);
    section.leftGain *= v;
    section.rightGain *= v;
    const float b = static_cast<float>(balanceOf(balance, section) * 0.01);
    if (b > 0) section.leftGain *= 1.0f - b;
    if (b < 0) section.rightGain *= 1.0f + b;
    out = std::move(in);
}

}  // namespace Effect
