#include <gtest/gtest.h>

#include <vector>

#include "media/AudioBuffer.h"
#include "render/AudioCache.h"
#include "tests/render/CacheTestSupport.h"

namespace {

using Cache::AudioCache;
using CacheTest::RampFixture;

std::vector<float> channel(const Media::AudioBuffer& buffer, std::uint32_t index) {
    const float* data = buffer.getChannel(index);
    return std::vector<float>(data, data + buffer.samples);
}

TEST(AudioCacheTest, MapPosition) {
    struct Case {
        std::uint64_t p;
        std::uint32_t d, s;
        double offset, speed;
        std::int64_t block;
        std::uint32_t sample;
        std::uint64_t remainder, rate;
        bool reverse;
    };
    const Case cases[] = {
        {0, 48000, 48000, 0.0, 1.0, 0, 0, 0, 48000, false},
        {48001, 48000, 48000, 0.0, 1.0, 1, 1, 0, 48000, false},
        {3, 48000, 44100, 0.0, 1.0, 0, 2, 36300, 44100, false},  // 3 × 44100 = 132300 = 2 × 48000 + 36300
        {10, 8, 8, 0.5, 1.0, 1, 6, 0, 8, false},                 // 0.5 s of offset is 4 source samples
        {0, 8, 8, -2.0, 1.0, 0, 0, 0, 8, false},                 // before the start: clamped to 0
        {4, 8, 8, 0.0, 2.0, 1, 0, 0, 16, false},                 // double speed
        {4, 8, 8, 0.0, -1.0, 0, 4, 0, 8, true},                  // backwards: same span, reverse flag
        {4, 8, 8, 0.0, 0.0, 0, 0, 0, 0, false},                  // speed 0: no source rate
    };
    for (const Case& c : cases) {
        const AudioCache::Position m = AudioCache::mapPosition(c.p, c.d, c.s, c.offset, c.speed);
        SCOPED_TRACE(testing::Message() << "p=" << c.p << " d=" << c.d << " s=" << c.s << " o=" << c.offset
                                        << " v=" << c.speed);
        EXPECT_EQ(m.block, c.block);
        EXPECT_EQ(m.sample, c.sample);
        EXPECT_EQ(m.remainder, c.remainder);
        EXPECT_EQ(m.rate, c.rate);
        EXPECT_EQ(m.reverse, c.reverse);
    }
}

TEST(AudioCacheTest, EqualRateCopiesAcrossBlocks) {
    RampFixture ramp(8, 3);
    AudioCache cache;
    const auto out = cache.readAudio(L"ramp.wav", 0, {6, 8}, 5, 0.0, 1.0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->channels, 2u);
    EXPECT_EQ(channel(*out, 0), (std::vector<float>{6, 7, 8, 9, 10}));
    EXPECT_EQ(channel(*out, 1), (std::vector<float>{-6, -7, -8, -9, -10}));
}

TEST(AudioCacheTest, UpsamplingInterpolatesLinearly) {
    RampFixture ramp(4, 3);
    AudioCache cache;
    // Source 4 Hz read at 8 Hz: every other output lies halfway between two source samples.
    const auto out = cache.readAudio(L"ramp.wav", 0, {2, 8}, 6, 0.0, 1.0);
    ASSERT_TRUE(out);
    EXPECT_EQ(channel(*out, 0), (std::vector<float>{1, 1.5f, 2, 2.5f, 3, 3.5f}));
}

TEST(AudioCacheTest, DownsamplingAveragesAreas) {
    RampFixture ramp(8, 3);
    AudioCache cache;
    // Source 8 Hz read at 4 Hz: each output is the mean of two source samples.
    const auto out = cache.readAudio(L"ramp.wav", 0, {1, 4}, 4, 0.0, 1.0);
    ASSERT_TRUE(out);
    EXPECT_EQ(channel(*out, 0), (std::vector<float>{2.5f, 4.5f, 6.5f, 8.5f}));
    // A source 1.5 times the destination rate weighs the shared sample by its part of the output span.
    RampFixture odd(12, 3);
    AudioCache other;
    const auto thirds = other.readAudio(L"ramp.wav", 0, {0, 8}, 2, 0.0, 1.0);
    ASSERT_TRUE(thirds);
    EXPECT_FLOAT_EQ(thirds->getChannel(0)[0], 0.0f * 2 / 3 + 1.0f / 3);
    EXPECT_FLOAT_EQ(thirds->getChannel(0)[1], 1.0f / 3 + 2.0f * 2 / 3);
}

TEST(AudioCacheTest, ReverseReadsPlayTheForwardSpanBackwards) {
    RampFixture ramp(8, 3);
    AudioCache cache;
    const auto forward = cache.readAudio(L"ramp.wav", 0, {3, 8}, 6, 0.0, 1.0);
    const auto backward = cache.readAudio(L"ramp.wav", 0, {3, 8}, 6, 0.0, -1.0);
    ASSERT_TRUE(forward && backward);
    std::vector<float> expected = channel(*forward, 0);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(channel(*backward, 0), expected);
    EXPECT_EQ(channel(*backward, 0), (std::vector<float>{8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(channel(*backward, 1), (std::vector<float>{-8, -7, -6, -5, -4, -3}));
}

// A mono source feeds both output channels, whichever way the read resamples (and across blocks).
TEST(AudioCacheTest, MonoBlocksFeedBothChannels) {
    RampFixture ramp(8, 3);
    ramp.file->channels = 1;
    AudioCache cache;
    struct Case {
        std::uint64_t position;
        std::uint32_t rate;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {6, 8, {6, 7, 8, 9}},                // equal rates
        {13, 16, {6.5f, 7, 7.5f, 8}},        // up
        {3, 4, {6.5f, 8.5f, 10.5f, 12.5f}},  // down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const auto out = cache.readAudio(L"ramp.wav", 0, {c.position, c.rate}, 4, 0.0, 1.0);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->channels, 2u);
        EXPECT_EQ(channel(*out, 0), c.expected);
        EXPECT_EQ(channel(*out, 1), c.expected);
    }
    EXPECT_EQ(AudioCache::chargedBytes(*cache.store.find({L"ramp.wav", 0})), 8u * 4);
}

TEST(AudioCacheTest, SilenceForSpeedZeroAndAfterAMissingBlock) {
    RampFixture ramp(8, 2);
    AudioCache cache;
    const auto still = cache.readAudio(L"ramp.wav", 0, {3, 8}, 4, 0.0, 0.0);
    ASSERT_TRUE(still);
    EXPECT_EQ(channel(*still, 0), (std::vector<float>{0, 0, 0, 0}));
    // Block 2 cannot be read: the samples before it stay, the rest is silent, also reversed.
    const auto cut = cache.readAudio(L"ramp.wav", 0, {13, 8}, 6, 0.0, 1.0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(channel(*cut, 0), (std::vector<float>{13, 14, 15, 0, 0, 0}));
    const auto cutBack = cache.readAudio(L"ramp.wav", 0, {13, 8}, 6, 0.0, -1.0);
    EXPECT_EQ(channel(*cutBack, 0), (std::vector<float>{15, 14, 13, 0, 0, 0}));
    // Upsampling needs the sample after the current one: it stops when that one is missing.
    const auto up = cache.readAudio(L"ramp.wav", 0, {28, 16}, 4, 0.0, 1.0);
    EXPECT_EQ(channel(*up, 0), (std::vector<float>{14, 14.5f, 0, 0}));
    const auto upAtEnd = cache.readAudio(L"ramp.wav", 0, {30, 16}, 4, 0.0, 1.0);
    EXPECT_EQ(channel(*upAtEnd, 0), (std::vector<float>{0, 0, 0, 0}));
    const auto down = cache.readAudio(L"ramp.wav", 0, {6, 4}, 4, 0.0, 1.0);
    EXPECT_EQ(channel(*down, 0), (std::vector<float>{12.5f, 14.5f, 0, 0}));
    // A file that does not exist has no audio at all.
    EXPECT_FALSE(cache.readAudio(L"none.wav", 0, {0, 8}, 4, 0.0, 1.0));
}

TEST(AudioCacheTest, RequestPreloadsEveryBlockOfTheReadOnce) {
    RampFixture ramp(8, 4);
    AudioCache cache;
    cache.requestAudio(L"ramp.wav", 0, {6, 8}, 12, 0.0, 1.0);  // samples 6 .. 18: blocks 0, 1, 2
    cache.store.flush();
    EXPECT_EQ(ramp.file->audioReads.load(), 3);
    EXPECT_TRUE(cache.store.isHeld({L"ramp.wav", 2}));
    EXPECT_FALSE(cache.store.isHeld({L"ramp.wav", 3}));
    const auto out = cache.readAudio(L"ramp.wav", 0, {6, 8}, 12, 0.0, 1.0);
    EXPECT_EQ(ramp.file->audioReads.load(), 3);
    EXPECT_EQ(out->getChannel(0)[11], 17.0f);
    // Track 1 is another key of its own.
    cache.requestAudio(L"ramp.wav", 1, {0, 8}, 1, 0.0, 1.0);
    cache.store.flush();
    EXPECT_TRUE(cache.store.isHeld({L":1ramp.wav", 0}));
    EXPECT_EQ(AudioCache::chargedBytes(*cache.store.find({L"ramp.wav", 0})), 2u * 8 * 4);
    EXPECT_THROW(cache.readAudio(L"ramp.wav", 51, {0, 8}, 1, 0.0, 1.0), std::exception);
}

}  // namespace
