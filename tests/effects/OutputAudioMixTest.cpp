// The mixing step of the audio outputs: the output's gains times an enclosing audio group's and an
// inherited pair, added into the scene's block for every pairing of mono and stereo blocks.

#include <gtest/gtest.h>

#include <vector>

#include "effects/OutputShaderEffect.h"
#include "media/AudioBuffer.h"

namespace {

using Effect::AudioGains;
using Media::AudioBuffer;

// The left list alone sets the block's length, so a right list must be no longer than it. Leave
// the right list out for a mono block.
AudioBuffer block(std::uint32_t channels, const std::vector<float>& left, const std::vector<float>& right = {}) {
    AudioBuffer b;
    b.allocate(static_cast<std::uint32_t>(left.size()), channels);
    for (std::size_t i = 0; i < left.size(); ++i) b.getChannel(0)[i] = left[i];
    for (std::size_t i = 0; i < right.size(); ++i) b.getChannel(1)[i] = right[i];
    return b;
}

// Copies one channel out as a vector, so a whole block compares in a single expectation that also
// checks its length.
std::vector<float> samples(const AudioBuffer& b, std::uint32_t channel) {
    return std::vector<float>(b.getChannel(channel), b.getChannel(channel) + b.samples);
}

TEST(OutputAudioMixTest, GainsMultiplyAndBlocksAddByTheirChannels) {
    // Every gain and sample here is a small binary fraction or whole number, so the products and
    // sums are exact and plain equality holds.
    const AudioGains half{0.5f, 0.25f};
    const AudioGains group{2, 4};
    const AudioGains inherited{0.5f, 0.5f};
    struct Case {
        const char* name;
        AudioBuffer scene, object;
        AudioGains gains;
        // Null leaves that factor out of the product.
        const AudioGains* group;
        const AudioGains* inherited;
        std::vector<float> left, right;
    };
    std::vector<Case> cases;
    // Left is 1 + 2 × 0.5 = 2 and 1 + 4 × 0.5 = 3; right is 1 + 8 × 0.25 = 3 and 1 + 16 × 0.25 =
    // 5. The ones already in the scene must survive.
    cases.push_back({"stereo into stereo, each channel times its gain",
                     block(2, {1, 1}, {1, 1}),
                     block(2, {2, 4}, {8, 16}),
                     half,
                     nullptr,
                     nullptr,
                     {2, 3},
                     {3, 5}});
    // Left 0.5 × 2 × 0.5 and right 0.25 × 4 × 0.5 both come to 0.5.
    cases.push_back({"the group's and the inherited factors multiply in",
                     block(2, {0, 0}, {0, 0}),
                     block(2, {1, 1}, {1, 1}),
                     half,
                     &group,
                     &inherited,
                     {0.5f, 0.5f},
                     {0.5f, 0.5f}});
    // Left times the left gain and right times the right gain, both into the one channel.
    cases.push_back(
        {"stereo into mono", block(1, {0, 0}), block(2, {4, 4}, {8, 8}), half, nullptr, nullptr, {4, 4}, {4, 4}});
    // The same samples feed both sides: 4 gives 4 × 0.5 = 2 on the left and 4 × 0.25 = 1 on the
    // right.
    cases.push_back({"mono into stereo, once a channel",
                     block(2, {0, 0}, {0, 0}),
                     block(1, {4, 8}),
                     half,
                     nullptr,
                     nullptr,
                     {2, 4},
                     {1, 2}});
    // Default gains are 1 each, so 3 goes in twice and makes 6.
    cases.push_back({"mono into mono is added once for each gain",
                     block(1, {0, 0}),
                     block(1, {3, 5}),
                     AudioGains{},
                     nullptr,
                     nullptr,
                     {6, 10},
                     {6, 10}});
    // Only the first sample has a partner and becomes 1 + 1 = 2.
    cases.push_back({"a shorter object block leaves the rest of the scene block",
                     block(2, {1, 1, 1}, {1, 1, 1}),
                     block(2, {1}, {1}),
                     AudioGains{},
                     nullptr,
                     nullptr,
                     {2, 1, 1},
                     {2, 1, 1}});
    // Not const, because the mix writes its result into the case's own scene block.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect::OutputAudioEffect::mixAudio(c.gains, c.group, c.inherited, c.scene, c.object);
        EXPECT_EQ(samples(c.scene, 0), c.left);
        // For a mono scene this reads the single channel again, which is why those cases list
        // equal left and right results.
        EXPECT_EQ(samples(c.scene, 1), c.right);
    }
}

}  // namespace
