#include "effects/AudioVolume.h"

#include <limits>

#include "effects/ControlMath.h"
#include "effects/SoundLevels.h"
#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

// The samples stay as they are: the output applies the gains when it mixes the object. A script may
// amplify far past the range in several of these filters at once: the product is worked out in double
// precision and held at the largest float, so that an infinite gain never meets a muted one or silence
// and turns the mix into no number (a filter object mixes with these gains as they stand).
void AudioVolume::filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::AudioBuffer>&& in) {
    const double v = soundVolume(volume, section) * 0.01;
    double left = section.leftGain * v;
    double right = section.rightGain * v;
    const double b = soundBalance(balance, section) * 0.01;
    if (b > 0) left *= 1 - b;
    if (b < 0) right *= 1 + b;
    constexpr double kLargest = std::numeric_limits<float>::max();
    section.leftGain = ControlMath::heldWithin(left, kLargest);
    section.rightGain = ControlMath::heldWithin(right, kLargest);
    out = std::move(in);
}

}  // namespace Effect
