// 音量調整, 音量フェード and モノラル化 on blocks of known samples.

#include <gtest/gtest.h>

#include "edit/Scene.h"
#include "effects/AudioFadeFilter.h"
#include "effects/AudioMonoFilter.h"
#include "effects/AudioVolume.h"
#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace {

// Gives each index of the item the same value, so a filter reads a constant setting wherever along
// the object it looks.
void setAll(Effect::EffectItemNumber& item, double value) {
    for (std::size_t k = 0; k < item.values().size(); ++k) item.setValue(value, static_cast<std::int32_t>(k));
}

// With one channel, `right` is ignored and channel 1 is never touched, since the buffer was
// allocated without it.
std::unique_ptr<Media::AudioBuffer> block(std::uint32_t samples, float left, float right, std::uint32_t channels = 2) {
    auto b = std::make_unique<Media::AudioBuffer>();
    b->allocate(samples, channels);
    b->clear();
    for (std::uint32_t i = 0; i < samples; ++i) {
        b->getChannel(0)[i] = left;
        if (channels == 2) b->getChannel(1)[i] = right;
    }
    return b;
}

class AudioFiltersTest : public ::testing::Test {
protected:
    AudioFiltersTest() : scene(1, 1) {
        scene.videoRate = 10;  // 0.1 s per frame keeps the ramps readable
        scene.videoScale = 1;
        section.scene = &scene;
        section.object.firstFrame = 0;
        section.object.lastFrame = 100;  // 10 s
    }
    // Both fields count frames, not seconds: at 10 frames per second, frame 30 is 3 s into the
    // object.
    void at(double frame) {
        section.frame = static_cast<std::int32_t>(frame);
        section.time = frame;
    }
    // The filter takes ownership of the input block and hands its result back through `out`, so
    // callers may use only the returned buffer afterwards.
    template <typename F>
    std::unique_ptr<Media::AudioBuffer> run(F& filter, std::unique_ptr<Media::AudioBuffer> in) {
        std::unique_ptr<Media::AudioBuffer> out;
        filter.filterAudio(out, section, std::move(in));
        return out;
    }

    Edit::Scene scene;
    Render::RenderSection section;
};

TEST_F(AudioFiltersTest, VolumeAndBalanceScaleTheGainsNotTheSamples) {
    struct Case {
        double volume, balance;
        float left, right;
    };
    // Balance lowers only the side it moves away from: {200, 50} gives 2 × (1 − 0.5) = 1 on the
    // left and the full 2 on the right.
    const Case cases[] = {
        {100, 0, 1, 1}, {50, 0, 0.5f, 0.5f}, {100, 100, 0, 1},     {100, -100, 1, 0},
        {0, 40, 0, 0},  {200, 50, 1, 2},     {100, -25, 1, 0.75f},
    };
    for (const Case& c : cases) {
        Effect::AudioVolume filter;
        setAll(filter.volume, c.volume);
        setAll(filter.balance, c.balance);
        // The section is shared by all the cases, so the gains go back to 1 to make each expected
        // value the filter's own factor.
        section.leftGain = 1;
        section.rightGain = 1;
        auto in = block(8, 0.25f, 0.5f);
        // Taken before the move, which leaves `in` null; the comparison below shows that the same
        // buffer comes back rather than a copy.
        const Media::AudioBuffer* address = in.get();
        auto out = run(filter, std::move(in));
        EXPECT_EQ(out.get(), address);
        EXPECT_EQ(out->getChannel(0)[3], 0.25f);
        EXPECT_FLOAT_EQ(section.leftGain, c.left) << c.volume << " " << c.balance;
        EXPECT_FLOAT_EQ(section.rightGain, c.right) << c.volume << " " << c.balance;
    }
}

TEST_F(AudioFiltersTest, FadeRampsOverTheBlockAtBothEnds) {
    struct Case {
        double in, out, frame;
        float first, afterLast;  // the gain at sample 0 and the one the ramp would reach at sample n
    };
    // At frame 30 the fade-in gives 3 / 8 = 0.375 and the fade-out (10 − 3) / 8 = 0.875, so 0.375
    // is expected.
    const Case cases[] = {
        {0.5, 0.5, 0, 0.0f, 0.2f},    // the first block starts silent
        {0.5, 0.5, 2, 0.4f, 0.6f},    // inside the fade-in
        {0.5, 0.5, 50, 1.0f, 1.0f},   // the middle: untouched
        {0.5, 0.5, 99, 0.2f, 0.0f},   // the block that ends at the object's end reaches 0 after its last sample
        {0, 0.5, 0, 1.0f, 1.0f},      // イン 0: no fade-in
        {0.5, 0, 99, 1.0f, 1.0f},     // アウト 0: no fade-out
        {8, 8, 30, 0.375f, 0.3875f},  // shorter than イン + アウト: both ramps, the smaller gain wins
        {8, 8, 70, 0.375f, 0.3625f},
    };
    for (const Case& c : cases) {
        Effect::AudioFadeFilter filter;
        setAll(filter.fadeIn, c.in);
        setAll(filter.fadeOut, c.out);
        at(c.frame);
        const std::uint32_t n = 10;
        auto out = run(filter, block(n, 1.0f, -2.0f));
        // Divided by n, not n − 1: `afterLast` belongs to the next block's first sample, so at
        // frame 0 sample 9 has 0.18 and not 0.2.
        const float step = (c.afterLast - c.first) / n;
        for (std::uint32_t i : {0u, 5u, 9u}) {
            EXPECT_NEAR(out->getChannel(0)[i], c.first + step * i, 1e-5) << "frame " << c.frame << " sample " << i;
            EXPECT_NEAR(out->getChannel(1)[i], -2.0f * (c.first + step * i), 1e-5) << "frame " << c.frame;
        }
    }
}

TEST_F(AudioFiltersTest, MonoSumsTheWeightedChannels) {
    struct Case {
        double ratio;
        std::uint32_t channels;
        float expected;  // L = 1, R = 4
    };
    // A positive ratio reduces the left weight, a negative one the right: 50 gives 0.5 × 1 + 4 =
    // 4.5 and −50 gives 1 + 0.5 × 4 = 3.
    const Case cases[] = {
        {0, 2, 5.0f},  {100, 2, 4.0f}, {-100, 2, 1.0f},
        {50, 2, 4.5f}, {-50, 2, 3.0f}, {0, 1, 2.0f},  // a mono block is its own L and R
    };
    for (const Case& c : cases) {
        Effect::AudioMonoFilter filter;
        setAll(filter.ratio, c.ratio);
        auto out = run(filter, block(9, 1.0f, 4.0f, c.channels));
        for (std::uint32_t i : {0u, 8u}) {
            EXPECT_FLOAT_EQ(out->getChannel(0)[i], c.expected) << c.ratio << " " << c.channels;
            // Holds for the one-channel input too, so the filter has to return two channels even
            // then.
            EXPECT_FLOAT_EQ(out->getChannel(1)[i], c.expected) << c.ratio << " " << c.channels;
        }
    }
}

}  // namespace
