/*
 * Turns the section's place within its object into one gain for the start of the block and one for
 * its end, then ramps the samples between them in place. Both fades work in seconds, so the
 * scene's frame rate has to be known first.
 */
#include "effects/AudioFadeFilter.h"

#include <algorithm>

#include "edit/Scene.h"
#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void AudioFadeFilter::filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                                  std::unique_ptr<Media::AudioBuffer>&& in) {
    out = std::move(in);
    // videoRate is a divisor below: without a scene or a positive rate the sound passes on
    // unfaded.
    if (!out || !section.scene || section.scene->videoRate <= 0) return;
    const double secondsPerFrame = static_cast<double>(section.scene->videoScale) / section.scene->videoRate;
    const double t = (section.time - section.object.firstFrame) * secondsPerFrame;
    const double r = (section.object.lastFrame - section.object.firstFrame) * secondsPerFrame - t;
    const double d = secondsPerFrame;
    const double fadeInSeconds = fadeIn.getValue(section);
    const double fadeOutSeconds = fadeOut.getValue(section);
    double g0 = 1.0, g1 = 1.0;
    // At 30 frames a second with a 0.5 s fade, the third frame after the first has t = 0.1: g0 =
    // 0.2 and g1 = 0.267, which is the next frame's g0.
    if (fadeInSeconds > 0 && fadeInSeconds > t) {
        g0 = std::clamp(t / fadeInSeconds, 0.0, 1.0);
        g1 = std::clamp((t + d) / fadeInSeconds, 0.0, 1.0);
    }
    if (fadeOutSeconds > 0 && fadeOutSeconds > r) {
        // Where the two fades overlap, the quieter gain wins at each end; they are not multiplied.
        g0 = std::min(g0, std::clamp(r / fadeOutSeconds, 0.0, 1.0));
        g1 = std::min(g1, std::clamp((r - d) / fadeOutSeconds, 0.0, 1.0));
    }
    if (g0 == 1.0 && g1 == 1.0) return;
    // A linear ramp over the block; the arrays are padded to whole groups of 8.
    const std::uint32_t n = out->samples;
    const std::uint32_t padded = (n + 7) & ~7u;
    const float start = static_cast<float>(g0);
    const float step = n == 0 ? 0.0f : static_cast<float>(g1 - g0) / static_cast<float>(n);
    const std::uint32_t channels = out->channels == 2 ? 2 : 1;
    for (std::uint32_t c = 0; c < channels; ++c) {
        float* samples = out->getChannel(c);
        for (std::uint32_t i = 0; i < padded; ++i) samples[i] *= start + step * static_cast<float>(i);
    }
}

}  // namespace Effect
