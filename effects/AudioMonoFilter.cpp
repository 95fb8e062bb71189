#include "effects/AudioMonoFilter.h"

#include <algorithm>
#include <cmath>

#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// A script may move 比率 to any number: past ±100 a weight would turn negative and subtract a channel,
// and an infinite one fills the block with NaN. No number acts as 0, one beyond the range as the nearer end.
double ratioInRange(const EffectItemNumber& item, const Render::RenderSection& section) {
    const double value = item.getValue(section);
    if (std::isnan(value)) return 0;
    const double scale = static_cast<double>(item.scale());
    return std::clamp(value, item.minimum() / scale, item.maximum() / scale);
}

}  // namespace

// The channels are summed, not averaged: at 0 the signal is L + R on both.
void AudioMonoFilter::filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                                  std::unique_ptr<Media::AudioBuffer>&& in) {
    out = std::move(in);
    if (!out) return;
    const float p = static_cast<float>(ratioInRange(ratio, section) * 0.01);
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
