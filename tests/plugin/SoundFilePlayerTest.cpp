// The sound at the end of an export: a WAV file read at once and played on its own thread through the
// audio layer's null device.

#include <gtest/gtest.h>

#include <chrono>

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

}  // namespace
