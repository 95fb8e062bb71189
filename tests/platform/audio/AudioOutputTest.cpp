// The system's output stream itself, not the null device: the samples the backend hands to the card are
// those of the submitted blocks times the volume, at a rate other than 48 kHz, silence while the queue
// runs dry, after a pause and after a rate change. The "card" is an ALSA file device (a configuration in
// a temporary home folder) that writes what it is given to a file, so no sound hardware is needed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "support/TempDir.h"

namespace {

using Platform::Audio::OutputStream;

// Waits until the stream has played every block (true) or gives up after a wide margin.
bool playedOut(OutputStream& stream) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (stream.queuedCount() != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Interleaved stereo frames with a value of their own in every sample, none of them zero.
std::vector<float> block(std::uint32_t frames, float base) {
    std::vector<float> samples(std::size_t(frames) * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % 2 ? -1.0f : 1.0f) * (base + static_cast<float>(i % 997) / 2048.0f);
    return samples;
}

std::vector<float> samplesIn(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

constexpr std::size_t kNotFound = std::size_t(-1);

// Where the samples hold the block times volume as one run, or kNotFound.
std::size_t find(const std::vector<float>& written, const std::vector<float>& played, float volume) {
    for (std::size_t at = 0; at + played.size() <= written.size(); ++at) {
        if (written[at] != played[0] * volume) continue;
        bool all = true;
        for (std::size_t i = 0; i < played.size() && all; ++i) all = written[at + i] == played[i] * volume;
        if (all) return at;
    }
    return kNotFound;
}

bool holds(const std::vector<float>& written, const std::vector<float>& played, float volume) {
    return find(written, played, volume) != kNotFound;
}

TEST(AudioOutputStreamTest, TheSystemStreamPlaysTheBlocksAtTheVolumeThroughPausesAndRateChanges) {
    ::Test::TempDir home;
    const std::filesystem::path raw = home.file("card.raw");
    home.write(".asoundrc", "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" + raw.string() +
                                "\"\n  format \"raw\"\n}\n");
    // Read when the backend starts, which is when the first device is made.
    ASSERT_EQ(setenv("HOME", home.path().c_str(), 1), 0);
    std::unique_ptr<Platform::Audio::OutputDevice> device = Platform::Audio::openDefaultDevice();
    if (device->isNull()) GTEST_SKIP() << "the sound library found no output device, not even the file device";

    int code = -99;
    std::unique_ptr<OutputStream> stream = device->openStream(44100, code);
    ASSERT_EQ(code, 0) << Platform::Audio::errorText(code);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->sampleRate(), 44100u);

    const std::vector<float> first = block(4410, 0.125f), second = block(2205, 0.25f);
    ASSERT_EQ(stream->setVolume(0.5f), 0);
    ASSERT_EQ(stream->submit(first.data(), 4410), 0);
    ASSERT_EQ(stream->start(), 0);
    ASSERT_TRUE(playedOut(*stream));
    // The queue runs dry while the stream goes on: the card gets silence, and a block that comes late
    // still plays whole once it is there.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<float> late = block(2205, 0.375f);
    ASSERT_EQ(stream->submit(late.data(), 2205), 0);
    ASSERT_TRUE(playedOut(*stream)) << "the stream stopped playing after it ran dry";
    ASSERT_EQ(stream->stop(), 0);
    // The file device starts its file again when the stream reopens at another rate: read it now.
    const std::vector<float> atFirstRate = samplesIn(raw);
    const std::size_t firstAt = find(atFirstRate, first, 0.5f), lateAt = find(atFirstRate, late, 0.5f);
    ASSERT_NE(firstAt, kNotFound) << "the first block at half volume is not what the card was given";
    ASSERT_NE(lateAt, kNotFound) << "the block after the underrun is not what the card was given";
    ASSERT_GT(lateAt, firstAt + first.size()) << "no silence while the queue was empty";
    for (std::size_t i = firstAt + first.size(); i < lateAt; ++i)
        ASSERT_EQ(atFirstRate[i], 0.0f) << "the gap of the underrun is not silent at sample " << i;

    // Paused, the next block waits; the rate changes meanwhile and the volume must survive it.
    ASSERT_EQ(stream->submit(second.data(), 2205), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(stream->queuedCount(), 1u) << "a stopped stream played on";
    ASSERT_EQ(stream->setSampleRate(22050), 0);
    EXPECT_EQ(stream->sampleRate(), 22050u);
    EXPECT_EQ(stream->queuedCount(), 1u) << "the rate change dropped the queue";
    ASSERT_EQ(stream->start(), 0);
    ASSERT_TRUE(playedOut(*stream));
    ASSERT_EQ(stream->stop(), 0);
    stream.reset();
    device.reset();

    const std::vector<float> written = samplesIn(raw);
    EXPECT_TRUE(holds(written, second, 0.5f)) << "after the pause and the rate change the volume was lost";
    EXPECT_FALSE(holds(written, second, 1.0f));
}

}  // namespace
