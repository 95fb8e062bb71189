/*
 * Pins down how sound samples are stored, converted and mixed. Decoded bytes of several formats
 * become separate float planes per channel, and float buffers go back to interleaved output
 * formats. The remaining tests cover the storage itself: reuse, padding, failed allocation,
 * clearing, cloning, bounded copying and mixing with a gain per channel. A mono buffer has a
 * single plane that answers for both channels, and many expected values follow from that. Results
 * are compared exactly, as the inputs are chosen so that float holds the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "media/AudioBuffer.h"
#include "support/LogCapture.h"

namespace {

using Media::AudioBlockBuffer;
using Media::AudioBuffer;
using Media::DecodedAudio;
using Media::RawAudioBuffer;

// Wraps raw bytes as a decoder's output.
DecodedAudio decoded(std::uint32_t tag, std::uint32_t bits, std::uint32_t channels,
                     const std::vector<std::uint8_t>& bytes) {
    DecodedAudio d;
    d.formatTag = tag;
    d.bits = bits;
    d.channels = channels;
    d.data.allocMemory(std::uint32_t(bytes.size()));
    // The data pointer of an empty vector may be null, which memcpy must not receive even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(d.data.data(), bytes.data(), bytes.size());
    d.frames = 0;  // the byte count decides
    return d;
}

// Copies the values in the machine's own byte order.
template <typename T>
std::vector<std::uint8_t> bytesOf(const std::vector<T>& values) {
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

// The plane must already be allocated with room for all the values, as nothing is checked here.
// The 4 is the size of a float.
void fill(AudioBuffer& b, std::uint32_t channel, const std::vector<float>& values) {
    std::memcpy(b.getChannel(channel), values.data(), values.size() * 4);
}

// Takes only the counted samples, not the padding behind them. For a mono buffer index 1 reads the
// same plane as index 0.
std::vector<float> channel(const AudioBuffer& b, std::uint32_t index) {
    return std::vector<float>(b.getChannel(index), b.getChannel(index) + b.samples);
}

TEST(AudioBlockBufferTest, DecodedFormatsBecomePlanarFloat) {
    // Each sample is three bytes, lowest first: 00 00 40 is 0x400000, and 4194304 / 8388608 = 0.5.
    // The others are -0.5, the largest positive value and -1.
    const std::vector<std::uint8_t> pcm24 = {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80};
    // An incomplete last frame is dropped: five stereo floats give two frames and the 9.0 is lost.
    // Float input keeps values beyond 1 and stays mono, whereas mono PCM is doubled into two
    // channels.
    const struct {
        const char* name;
        std::uint32_t tag, bits, channels;
        std::vector<std::uint8_t> bytes;
        std::uint32_t expectChannels;
        std::vector<float> left, right;
    } cases[] = {
        {"float stereo", 3, 32, 2, bytesOf<float>({0.25f, -0.5f, 1.5f, 2.0f, 9.0f}), 2, {0.25f, 1.5f}, {-0.5f, 2.0f}},
        {"float mono", 3, 32, 1, bytesOf<float>({0.25f, -0.5f, 1.5f}), 1, {0.25f, -0.5f, 1.5f}, {0.25f, -0.5f, 1.5f}},
        {"pcm16 stereo",
         1,
         16,
         2,
         bytesOf<std::int16_t>({16384, -32768, 32767, 0, 5}),
         2,
         {0.5f, 32767.f / 32768.f},
         {-1.0f, 0.0f}},
        {"pcm16 mono", 1, 16, 1, bytesOf<std::int16_t>({-16384, 1}), 2, {-0.5f, 1.f / 32768.f}, {-0.5f, 1.f / 32768.f}},
        {"pcm24 stereo", 1, 24, 2, pcm24, 2, {0.5f, 8388607.f / 8388608.f}, {-0.5f, -1.0f}},
        {"pcm24 mono",
         1,
         24,
         1,
         pcm24,
         2,
         {0.5f, -0.5f, 8388607.f / 8388608.f, -1.0f},
         {0.5f, -0.5f, 8388607.f / 8388608.f, -1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioBlockBuffer block(decoded(c.tag, c.bits, c.channels, c.bytes));
        EXPECT_EQ(block.channels, c.expectChannels);
        EXPECT_EQ(channel(block, 0), c.left);
        // For the mono float case this reads the left plane again, so the expected right side
        // equals the left.
        EXPECT_EQ(channel(block, 1), c.right);
    }
}

TEST(AudioBlockBufferTest, SizesFollowTheByteCount) {
    // 1000 bytes hold 500 samples of 16 bits, or 250 floats below. The frame count of 0 set by the
    // helper plays no part.
    const AudioBlockBuffer pcm(decoded(1, 16, 1, std::vector<std::uint8_t>(1000, 0)));
    EXPECT_EQ(pcm.channels, 2u);
    EXPECT_EQ(pcm.samples, 500u);
    const AudioBlockBuffer flt(decoded(3, 32, 1, std::vector<std::uint8_t>(1000, 0)));
    EXPECT_EQ(flt.channels, 1u);
    EXPECT_EQ(flt.samples, 250u);
    EXPECT_EQ(flt.right.data(), nullptr);
}

TEST(AudioBlockBufferTest, UnsupportedFormatsLogAndGiveAnEmptyStereoBuffer) {
    ::Test::LogCapture log;
    const AudioBlockBuffer block(decoded(1, 8, 1, std::vector<std::uint8_t>(64, 0x80)));
    EXPECT_EQ(block.channels, 2u);
    EXPECT_EQ(block.samples, 0u);
    // 96 bytes would be four whole frames of six floats, so the channel count alone causes the
    // rejection.
    const AudioBlockBuffer six(decoded(3, 32, 6, std::vector<std::uint8_t>(96, 0)));
    EXPECT_EQ(six.samples, 0u);
    // Each rejected buffer logs one warning and does not throw, so playback code gets a valid
    // buffer with no samples.
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].place, "Media::AudioBlockBuffer::AudioBlockBuffer");
    EXPECT_EQ(warnings[0].message, "can not convert audio data. format=1 bit=8 channel=1");
    EXPECT_EQ(warnings[1].message, "can not convert audio data. format=3 bit=32 channel=6");
}

TEST(AudioBufferTest, ConvertToInterleavedFormats) {
    AudioBuffer stereo;
    stereo.allocate(6, 2);
    // The last two values land on halves after scaling: 1.5 and 2.5 both round to the even 2, and
    // -1.5 on the right gives -2. Full scale 1.0 would be 32768 and is cut to 32767.
    fill(stereo, 0, {1.0f, -1.0f, 0.5f, 2.0f, 1.5f / 32768.f, 2.5f / 32768.f});
    fill(stereo, 1, {-2.0f, 0.25f, std::numeric_limits<float>::quiet_NaN(), -0.5f, -1.5f / 32768.f, 0.0f});
    AudioBuffer mono;
    mono.allocate(3, 1);
    fill(mono, 0, {0.25f, -1.0f, 3.0f});

    {  // 16-bit: × 32768, ties to even, saturated (NaN saturates low)
        // The third number is the bytes per frame, here two channels of 2 bytes, so six frames
        // take 24 bytes.
        RawAudioBuffer raw{{}, 0, 4, 1, 16, 2};
        stereo.convertTo(raw);
        EXPECT_EQ(raw.frames, 6u);
        EXPECT_EQ(raw.data.size(), 24u);
        EXPECT_GE(raw.data.capacity(), 64u);
        const auto* s = reinterpret_cast<const std::int16_t*>(raw.data.data());
        EXPECT_EQ(std::vector<std::int16_t>(s, s + 12),
                  (std::vector<std::int16_t>{32767, -32768, -32768, 8192, 16384, -32768, 32767, -16384, 2, -2, 2, 0}));
    }
    {  // stereo float as it is
        RawAudioBuffer raw{{}, 0, 8, 3, 32, 2};
        stereo.convertTo(raw);
        const auto* f = reinterpret_cast<const float*>(raw.data.data());
        EXPECT_EQ(f[0], 1.0f);
        EXPECT_EQ(f[1], -2.0f);
        // Sample 3 shows that values beyond 1 are not cut in float output. Sample 2 is left out
        // because its right value is NaN, which never equals itself.
        EXPECT_EQ(f[6], 2.0f);
        EXPECT_EQ(f[7], -0.5f);
        EXPECT_EQ(raw.data.size(), 48u);
    }
    {  // mono float: left + right, so a mono buffer's one channel counts twice
        RawAudioBuffer raw{{}, 0, 4, 3, 32, 1};
        stereo.convertTo(raw);
        const auto* f = reinterpret_cast<const float*>(raw.data.data());
        EXPECT_EQ(f[0], -1.0f);
        EXPECT_EQ(f[1], -0.75f);
        mono.convertTo(raw);
        // The same output buffer is used again and shrinks from six frames to three. The pointer
        // is fetched anew because a conversion may move the storage.
        f = reinterpret_cast<const float*>(raw.data.data());
        EXPECT_EQ(raw.frames, 3u);
        EXPECT_EQ(raw.data.size(), 12u);
        EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{0.5f, -2.0f, 6.0f}));
    }
    {  // mono into stereo PCM uses the one channel twice
        RawAudioBuffer raw{{}, 0, 4, 1, 16, 2};
        // 0.25 × 32768 = 8192 goes to both sides, and 3.0 is cut to 32767.
        mono.convertTo(raw);
        const auto* s = reinterpret_cast<const std::int16_t*>(raw.data.data());
        EXPECT_EQ(std::vector<std::int16_t>(s, s + 6),
                  (std::vector<std::int16_t>{8192, 8192, -32768, -32768, 32767, 32767}));
    }
}

TEST(AudioBufferTest, ConvertToRejectsOtherFormats) {
    AudioBuffer b;
    b.allocate(4, 2);
    b.clear();
    // Each entry differs from an accepted format in at least one part. 16-bit PCM is accepted in
    // stereo only, while 32-bit float is accepted in mono and stereo.
    const struct {
        std::uint32_t tag, bits, channels;
    } formats[] = {{1, 16, 1}, {1, 24, 2}, {3, 64, 2}, {2, 16, 2}, {3, 32, 6}};
    for (const auto& f : formats) {
        RawAudioBuffer raw{{}, 0, 4, f.tag, f.bits, f.channels};
        try {
            b.convertTo(raw);
            ADD_FAILURE() << "no exception for " << f.tag << "/" << f.bits << "/" << f.channels;
        } catch (const std::exception& e) {
            const std::string expected = "audio format not supported.\n\n[Note]\nformat = " + std::to_string(f.tag) +
                                         ", bit = " + std::to_string(f.bits) + ", ch = " + std::to_string(f.channels) +
                                         "\n\n[Place]\nMedia::AudioBuffer::convertTo()";
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}

TEST(AudioBufferTest, AllocateReusesStorageAndPadsPlanes) {
    AudioBuffer b;
    b.allocate(10, 2);
    // Ten floats fill 40 bytes, and the plane is padded to 64.
    EXPECT_EQ(b.left.size(), 40u);
    EXPECT_EQ(b.left.capacity(), 64u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.getChannel(1)) % 32, 0u);
    fill(b, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const float* before = b.getChannel(0);
    // Asking for the same size again keeps both the storage and the samples in it, so a caller
    // wanting silence must clear the buffer itself.
    b.allocate(10, 2);
    EXPECT_EQ(b.getChannel(0), before);
    EXPECT_EQ(b.getChannel(0)[9], 10.0f);
    // Sixteen floats are exactly the 64 bytes already held.
    b.allocate(16, 1);  // still fits: same storage, right plane gone
    EXPECT_EQ(b.getChannel(0), before);
    EXPECT_EQ(b.right.data(), nullptr);
    EXPECT_EQ(b.getChannel(1), b.getChannel(0));
}

// A size whose planes cannot be had (more than 4 GB each) throws and leaves no samples behind, also in a
// buffer that held some: the users measure and mix by the count.
TEST(AudioBufferTest, AFailedAllocateLeavesAnEmptyBuffer) {
    AudioBuffer b;
    b.allocate(16, 2);
    for (const std::uint32_t channels : {2u, 1u}) {
        // The count is 1073741824, so a plane needs 2^32 bytes, a size that would wrap to 0 in 32
        // bits and look like a tiny request.
        EXPECT_THROW(b.allocate(std::numeric_limits<std::uint32_t>::max() / 4 + 1, channels), std::exception);
        EXPECT_EQ(b.samples, 0u) << channels;
    }
}

TEST(AudioBufferTest, ClearCloneAndCopy) {
    AudioBuffer b;
    b.allocate(5, 2);
    fill(b, 0, {1, 2, 3, 4, 5});
    fill(b, 1, {6, 7, 8, 9, 10});
    b.clearFrom(3);
    EXPECT_EQ(channel(b, 0), (std::vector<float>{1, 2, 3, 0, 0}));
    EXPECT_EQ(channel(b, 1), (std::vector<float>{6, 7, 8, 0, 0}));
    // A start beyond the five samples changes nothing.
    b.clearFrom(9);
    const auto copy = b.clone();
    EXPECT_EQ(copy->channels, 2u);
    EXPECT_EQ(channel(*copy, 1), channel(b, 1));
    // The clone has its own storage, so later writes to one do not reach the other.
    EXPECT_NE(copy->getChannel(0), b.getChannel(0));

    AudioBuffer target;
    target.allocate(4, 2);
    target.clear();
    // Near the end only what fits is copied.
    EXPECT_EQ(target.copyFrom(2, b, 0, 5), 4u);
    EXPECT_EQ(channel(target, 0), (std::vector<float>{0, 0, 1, 2}));
    EXPECT_EQ(channel(target, 1), (std::vector<float>{0, 0, 6, 7}));
    EXPECT_EQ(target.copyFrom(1, b, 3, 3), 1u);  // empty range
    // A range beyond either buffer is cut to what exists instead of reading or writing past it.
    EXPECT_EQ(target.copyFrom(0, b, 4, 100), 1u);
    EXPECT_EQ(target.getChannel(1)[0], 0.0f);
    // A position already past the end comes back unchanged, not pulled back to the length.
    EXPECT_EQ(target.copyFrom(7, b, 0, 5), 7u);

    AudioBuffer mono;
    mono.allocate(3, 1);
    mono.clear();
    EXPECT_EQ(mono.copyFrom(0, b, 0, 3), 3u);
    EXPECT_EQ(channel(mono, 0), (std::vector<float>{6, 7, 8}));  // the source's channel 1 lands last
    target.clear();
    // A mono source fills both planes of a stereo target, and the fourth sample keeps its 0.
    target.copyFrom(0, mono, 0, 3);
    EXPECT_EQ(channel(target, 0), (std::vector<float>{6, 7, 8, 0}));
    EXPECT_EQ(channel(target, 1), (std::vector<float>{6, 7, 8, 0}));
}

TEST(AudioBufferTest, MixAddUsesTheShorterLengthAndBothGains) {
    AudioBuffer source;
    source.allocate(20, 2);
    for (std::uint32_t i = 0; i < 20; ++i) source.getChannel(0)[i] = float(i), source.getChannel(1)[i] = 1.0f;
    AudioBuffer target;
    target.allocate(10, 2);
    for (std::uint32_t i = 0; i < 10; ++i) target.getChannel(0)[i] = 1.0f, target.getChannel(1)[i] = 2.0f;
    // Index 10 lies in the padding of the 64-byte plane, so writing it stays inside the storage. A
    // loop adding eight floats at a time would touch it.
    target.getChannel(0)[10] = 99.0f;  // the padding after the samples stays untouched
    target.mixAdd(source, 0.5f, -2.0f);
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(target.getChannel(0)[i], 1.0f + 0.5f * float(i));
        EXPECT_EQ(target.getChannel(1)[i], 0.0f);
    }
    EXPECT_EQ(target.getChannel(0)[10], 99.0f);

    // Fused: 1/3 × 3 − 1 keeps the rounding error of 1/3 instead of giving 0.
    AudioBuffer third;
    third.allocate(1, 1);
    third.getChannel(0)[0] = 1.0f / 3.0f;
    AudioBuffer minusOne;
    minusOne.allocate(1, 2);
    minusOne.getChannel(0)[0] = -1.0f;
    minusOne.getChannel(1)[0] = -1.0f;
    minusOne.mixAdd(third, 3.0f, 3.0f);
    // The float nearest 1/3 is slightly too large, and three times it is 1 + 2^-25. Rounding that
    // product to float before the addition would give 1 and a sum of 0.
    EXPECT_EQ(minusOne.getChannel(0)[0], std::fma(1.0f / 3.0f, 3.0f, -1.0f));
    EXPECT_NE(minusOne.getChannel(0)[0], 0.0f);

    // A mono destination receives both products; a mono source feeds both gains.
    AudioBuffer mono;
    mono.allocate(2, 1);
    mono.clear();
    AudioBuffer pair;
    pair.allocate(2, 2);
    fill(pair, 0, {1, 2});
    fill(pair, 1, {10, 20});
    // Both source channels go into the one plane: 1 × 1 + 10 × 0.5 = 6 and 2 × 1 + 20 × 0.5 = 12.
    mono.mixAdd(pair, 1.0f, 0.5f);
    EXPECT_EQ(channel(mono, 0), (std::vector<float>{6, 12}));
    // The one plane feeds each side with its own gain: 1 + 6 × 1 = 7 on the left and 10 + 6 × 2 =
    // 22 on the right.
    pair.mixAdd(mono, 1.0f, 2.0f);
    EXPECT_EQ(channel(pair, 0), (std::vector<float>{7, 14}));
    EXPECT_EQ(channel(pair, 1), (std::vector<float>{22, 44}));
    // The second addition reads what the first wrote: 6 becomes 12, then 24. Adding the original
    // value twice would give 18.
    mono.mixAdd(mono, 1.0f, 1.0f);  // itself: doubled twice
    EXPECT_EQ(channel(mono, 0), (std::vector<float>{24, 48}));
}

}  // namespace
