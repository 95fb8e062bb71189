#include "effects/AudioMonoFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/SoundLevels.h"
#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

// The channels are summed, not averaged: at 0 the signal is L + R on both. A script may move 比率 to any
// number: it is read as a balance, held within ±100 (past it a weight would subtract a channel) and no
// number acting as 0.
void AudioMonoFilter::filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                                  std::unique_ptr<Media::AudioBuffer>&& in) {
    out = std::move(in);
    if (!out) return;
    const float p = static_cast<float>(soundBalance(ratio, section) * 0.01);
    const float wL = p > 0 ? 1.0f - p : 1.0f;
    const float wR = p < 0 ? 1.0f + p : 1.0f;
    float* left = out->getChannel(0);
    float* right = out->getChannel(1);
    const std::uint32_t padded = (out->samples + 7) & ~7u;
    for (std::uint32_t i = 0; i < padded; ++i) {
        const float m = std::fma(wL, left[i], wR * right[i]);
        left[i] = m;
        right[i] = m;
    }
}

}  // namespace Effect
