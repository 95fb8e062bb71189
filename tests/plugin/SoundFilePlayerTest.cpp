// The sound at the end of an export: a WAV file read at once and played on its own thread through the
// audio layer's null device.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "Fixtures.h"
#include "platform/audio/AudioOutput.h"
#include "plugin/SoundFilePlayer.h"
#include "support/TempDir.h"

namespace {

using Platform::Audio::NullDevice;

// Hands out streams of a device the test keeps, so that its counts outlive the player's thread.
class SharedDevice : public Platform::Audio::OutputDevice {
public:
    explicit SharedDevice(NullDevice& device) : device_(device) {}
    std::unique_ptr<Platform::Audio::OutputStream> openStream(std::uint32_t rate, int& code) override {
        return device_.openStream(rate, code);
    }
    bool isNull() const override { return true; }

private:
    NullDevice& device_;
};

std::string stereo16(std::uint32_t frames) {
    std::string data;
    for (std::uint32_t n = 0; n < frames; ++n) {
        Fixture::put16(data, n & 0x7FFF);
        Fixture::put16(data, 0);
    }
    return data;
}

// Bytes this process has read from files so far (Linux's count of the read calls of all its threads).
std::uint64_t bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

class SoundFilePlayerTest : public ::testing::Test {
protected:
    Plugin::SoundFilePlayer::DeviceFactory factory() {
        return [this] { return std::make_unique<SharedDevice>(device); };
    }
    std::wstring wav(std::uint32_t rate, std::uint32_t frames) {
        return dir.write("end.wav", Fixture::wave(Fixture::waveFormat(1, 2, rate, 16), stereo16(frames))).wstring();
    }
    ::Test::TempDir dir;
    NullDevice device;
};

TEST_F(SoundFilePlayerTest, PlaysTheWholeFileInTheBackground) {
    Plugin::SoundFilePlayer player(factory());
    ASSERT_TRUE(player.play(wav(48000, 2400)));  // 50 ms
    player.wait();
    EXPECT_EQ(device.playedFrames(), 2400u);
}

TEST_F(SoundFilePlayerTest, AnUnreadableFileIsReportedAndPlaysNothing) {
    Plugin::SoundFilePlayer player(factory());
    EXPECT_FALSE(player.play(dir.write("text.wav", std::string("not a sound")).wstring()));
    EXPECT_FALSE(player.play(dir.path().wstring() + L"/missing.wav"));
    player.wait();
    EXPECT_EQ(device.playedFrames(), 0u);
}

TEST_F(SoundFilePlayerTest, ALongSoundStopsWithThePlayer) {
    const auto start = std::chrono::steady_clock::now();
    {
        Plugin::SoundFilePlayer player(factory());
        ASSERT_TRUE(player.play(wav(8000, 8000 * 120)));  // 120 s
    }
    // Far below the sound's own length, however busy the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_LT(device.playedFrames(), 8000u * 120);
}

// play answers from the file's header alone: the samples are read on the playing thread, a second at a
// time, so that a long file does not hold up the end of an export; and every block of a sound of several
// seconds is played.
TEST_F(SoundFilePlayerTest, TheSamplesAreReadOnThePlayingThreadAndEveryBlockPlays) {
    const std::wstring longSound = wav(48000, 48000 * 12);  // 12 s, 2.3 MB
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    {
        Plugin::SoundFilePlayer player([this, opened] {
            opened.wait();
            return std::make_unique<SharedDevice>(device);
        });
        const std::uint64_t before = bytesRead();
        ASSERT_TRUE(player.play(longSound));
        const std::uint64_t read = bytesRead() - before;
        gate.set_value();
        EXPECT_LT(read, 256u * 1024) << "the caller read the samples";
    }
    const std::uint64_t stopped = device.playedFrames();
    EXPECT_LT(stopped, 48000u * 12);

    Plugin::SoundFilePlayer player(factory());
    ASSERT_TRUE(player.play(dir.write("three.wav", Fixture::wave(Fixture::waveFormat(1, 2, 8000, 16),
                                                                 stereo16(8000 * 2 + 4000)))
                                .wstring()));  // 2.5 s: three blocks
    player.wait();
    EXPECT_EQ(device.playedFrames() - stopped, 8000u * 2 + 4000);
}

}  // namespace
