// The player's sound output over the null device: blocks queued and freed as they play, volume, flush,
// rate changes and the set-up failures that leave playback silent.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "render/XAudio2Service.h"
#include "support/LogCapture.h"

namespace {

using Platform::Audio::NullDevice;
using Platform::Audio::NullDeviceOptions;

// A block of frames stereo frames.
System::AlignedBuffer stereoBlock(std::uint32_t frames) {
    System::AlignedBuffer b;
    b.allocMemory(frames * 8);
    std::fill_n(b.data(), b.size(), std::uint8_t{0});
    return b;
}

struct NullOutput {
    explicit NullOutput(NullDeviceOptions options = {}) {
        options.clockPlayback = false;
        service = std::make_unique<Media::XAudio2Service>([this, options] {
            auto d = std::make_unique<NullDevice>(options);
            device = d.get();
            ++devicesMade;
            return d;
        });
    }
    NullDevice* device = nullptr;
    int devicesMade = 0;
    std::unique_ptr<Media::XAudio2Service> service;
};

TEST(XAudio2ServiceTest, BlocksAreFreedOnceTheyHavePlayed) {
    NullOutput out;
    out.service->createPlayer(48000);
    ASSERT_TRUE(out.service->hasPlayer());
    for (int i = 0; i < 3; ++i) out.service->submitBuffer(stereoBlock(100));
    EXPECT_EQ(out.service->submitted.size(), 3u);
    EXPECT_EQ(out.service->queuedBytes, 2400u);
    EXPECT_EQ(out.service->freeFinished(), 3u);
    out.device->play(150);  // the first block and half the second
    EXPECT_EQ(out.service->freeFinished(), 2u);
    EXPECT_EQ(out.service->submitted.size(), 2u);
    EXPECT_EQ(out.service->queuedBytes, 1600u);
    out.device->play(1000);
    EXPECT_EQ(out.service->freeFinished(), 0u);
    EXPECT_TRUE(out.service->submitted.empty());
    EXPECT_EQ(out.service->queuedBytes, 0u);
    EXPECT_EQ(out.device->playedFrames(), 300u);
}

// A frame with no samples (an audio rate below the frame rate) still makes a block; the stream must count
// it, or the playing block is taken for a finished one and freed under the backend.
TEST(XAudio2ServiceTest, AnEmptyBlockCountsInTheQueueLikeAnyOther) {
    NullOutput out;
    out.service->createPlayer(48000);
    ASSERT_TRUE(out.service->hasPlayer());
    out.service->submitBuffer(stereoBlock(100));
    out.service->submitBuffer(stereoBlock(0));
    out.service->submitBuffer(stereoBlock(100));
    out.device->play(50);  // half the first block
    EXPECT_EQ(out.service->freeFinished(), 3u);
    EXPECT_EQ(out.service->submitted.size(), 3u) << "the block that is playing stays";
    EXPECT_EQ(out.service->queuedBytes, 1600u);
    out.device->play(50);  // the first block ends and the empty one is passed
    EXPECT_EQ(out.service->freeFinished(), 1u);
    EXPECT_EQ(out.service->submitted.size(), 1u);
    EXPECT_EQ(out.service->queuedBytes, 800u);
    out.device->play(100);
    EXPECT_EQ(out.service->freeFinished(), 0u);
    EXPECT_EQ(out.device->playedFrames(), 200u);
}

TEST(XAudio2ServiceTest, ClearBufferFlushesAndVolumeIsClamped) {
    NullOutput out;
    out.service->createPlayer(44100);
    out.service->submitBuffer(stereoBlock(64));
    out.service->submitBuffer(stereoBlock(64));
    out.service->clearBuffer();
    EXPECT_EQ(out.service->queuedBytes, 0u);
    EXPECT_TRUE(out.service->submitted.empty());
    EXPECT_EQ(out.service->freeFinished(), 0u);
    out.device->play(64);
    EXPECT_EQ(out.device->playedFrames(), 0u);  // nothing of the flushed blocks is read
    for (auto [percent, volume] : {std::pair{-5, 0.0f}, {150, 1.0f}, {50, 0.5f}}) {
        out.service->setVolume(percent);
        EXPECT_FLOAT_EQ(out.device->volume(), volume) << percent;
    }
}

TEST(XAudio2ServiceTest, ASecondPlayerKeepsTheStreamAndOnlyChangesItsRate) {
    NullOutput out;
    out.service->createPlayer(48000);
    out.service->setVolume(30);
    out.service->createPlayer(48000);
    out.service->createPlayer(44100);
    EXPECT_EQ(out.devicesMade, 1);
    EXPECT_EQ(out.service->sampleRate(), 44100u);
    EXPECT_EQ(out.device->openedStreams(), 1u);
    EXPECT_FLOAT_EQ(out.device->volume(), 0.3f);
}

TEST(XAudio2ServiceTest, StartAndStopLogOnceAndStopWithoutStartDoesNothing) {
    NullOutput out;
    out.service->createPlayer(48000);
    ::Test::LogCapture log;
    out.service->stop();
    EXPECT_TRUE(log.entries().empty());
    out.service->play();
    out.service->play();
    EXPECT_EQ(out.service->started, 1);
    out.service->stop();
    out.service->stop();
    const auto lines = log.ofType("INFO");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "start audio player");
    EXPECT_EQ(lines[1].message, "stop audio player");
}

TEST(XAudio2ServiceTest, AFailedRateChangeStopsPlaybackWithAWarning) {
    NullDeviceOptions options;
    options.rejectRate = 22050;
    NullOutput out(options);
    out.service->createPlayer(48000);
    out.service->play();
    out.service->submitBuffer(stereoBlock(32));
    ::Test::LogCapture log;
    out.service->createPlayer(22050);
    EXPECT_EQ(log.count("WARN"), 1u);
    EXPECT_FALSE(out.service->hasPlayer());
    EXPECT_EQ(out.service->started, 0);
    EXPECT_TRUE(out.service->submitted.empty());
    // Silent from here on; the next play sets up again.
    out.service->play();
    EXPECT_EQ(out.service->started, 0);
    out.service->createPlayer(48000);
    EXPECT_TRUE(out.service->hasPlayer());
}

TEST(XAudio2ServiceTest, AFailedStartLeavesTheStreamStoppedSoTheStopAfterItAsksNothing) {
    NullDeviceOptions options;
    options.failStart = true;
    options.failStop = true;
    NullOutput out(options);
    out.service->createPlayer(48000);
    ASSERT_TRUE(out.service->hasPlayer());
    ::Test::LogCapture log;
    try {
        out.service->play();
        ADD_FAILURE() << "a failed start throws";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "sourceVoice->Start() failed.\n\n[Note]\nHRESULT: 0x8007001F\nA device attached to the system is "
                     "not functioning.\n\n[Place]\nMedia::XAudio2Service::play()");
    }
    EXPECT_EQ(out.service->started, 0) << "not started before the start succeeded";
    EXPECT_NO_THROW(out.service->stop()) << "nothing was started, so nothing is stopped";
    // A started stream whose stop fails throws, and is no longer taken as started.
    NullDeviceOptions stopOnly;
    stopOnly.failStop = true;
    NullOutput other(stopOnly);
    other.service->createPlayer(48000);
    other.service->play();
    ASSERT_EQ(other.service->started, 1);
    EXPECT_THROW(other.service->stop(), std::runtime_error);
    EXPECT_EQ(other.service->started, 0);
    // Abandoning closes the stream and its blocks without a call that could fail again.
    other.service->submitBuffer(stereoBlock(16));
    EXPECT_NO_THROW(other.service->abandon());
    EXPECT_FALSE(other.service->hasPlayer());
    EXPECT_TRUE(other.service->submitted.empty());
    EXPECT_EQ(other.service->queuedBytes, 0u);
}

// The failing call is logged with its code and why it failed, then the warning; the reason is the one the
// audio layer gave.
TEST(XAudio2ServiceTest, WithoutADeviceOrStreamPlaybackIsSilent) {
    const struct {
        bool failOpen;
        const char* failure;
    } cases[] = {
        {false,
         "XAudio2Create() failed in Media::XAudio2Service::initialize() [The specified network resource or device "
         "is no longer available.] (HRESULT: 0x80070037)"},
        {true,
         "xaudio2->CreateSourceVoice() failed in Media::XAudio2Service::createPlayer() [The specified network "
         "resource or device is no longer available.] (HRESULT: 0x80070037)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failOpen);
        ::Test::LogCapture log;
        NullDeviceOptions options;
        options.failOpen = c.failOpen;
        std::unique_ptr<Media::XAudio2Service> service;
        if (c.failOpen) {
            service =
                std::make_unique<Media::XAudio2Service>([options] { return std::make_unique<NullDevice>(options); });
        } else {
            service = std::make_unique<Media::XAudio2Service>([] { return nullptr; });
        }
        service->createPlayer(48000);
        EXPECT_FALSE(service->hasPlayer());
        std::vector<std::string> lines;
        for (const ::Test::LogEntry& e : log.entries()) lines.push_back(e.type + " " + e.place + " " + e.message);
        EXPECT_EQ(lines, (std::vector<std::string>{
                             std::string("ERROR Exception ") + c.failure,
                             "WARN Media::XAudio2Service::createPlayer audio player initialize failed.",
                         }));
        service->play();
        service->submitBuffer(stereoBlock(16));
        EXPECT_EQ(service->started, 0);
        EXPECT_EQ(service->freeFinished(), 0u);
        EXPECT_TRUE(service->submitted.empty());
    }
}

// Without a sound card the null device stands in and must keep time like a card: the player's queue and
// its "ran dry" restart go by it. Asked often at a low rate, every query falls between two frames; the
// part of a frame since the last one played must carry over, not be lost at each query.
TEST(XAudio2ServiceTest, TheNullDeviceKeepsRealTimeHoweverOftenItIsAsked) {
    NullDevice* device = nullptr;
    Media::XAudio2Service service([&device] {
        auto d = std::make_unique<NullDevice>();
        device = d.get();
        return d;
    });
    constexpr std::uint32_t kRate = 1000;
    service.createPlayer(kRate);
    ASSERT_TRUE(service.hasPlayer());
    service.submitBuffer(stereoBlock(60 * kRate));  // a minute: never runs dry here
    const auto beforeStart = std::chrono::steady_clock::now();
    service.play();
    const auto from = std::chrono::steady_clock::now();  // the stream's clock started before this
    auto until = from;
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(1500));
        until = std::chrono::steady_clock::now();  // the query below sees at least this much time
        service.freeFinished();
    }
    const auto after = std::chrono::steady_clock::now();  // and no more than this
    const auto frames = [](auto a, auto b) {
        return std::chrono::duration<double>(b - a).count() * static_cast<double>(kRate);
    };
    const auto played = static_cast<double>(device->playedFrames());
    EXPECT_GE(played, std::floor(frames(from, until))) << "played fewer frames than the time that passed";
    EXPECT_LE(played, std::ceil(frames(beforeStart, after))) << "played ahead of the time that passed";
    service.stop();
}

TEST(XAudio2ServiceTest, TheDefaultDevicePlaysBlocksAwayInTime) {
    // The program's own service: the system's output, or the null device on a machine without sound.
    Media::XAudio2Service service;
    service.createPlayer(48000);
    ASSERT_TRUE(service.hasPlayer());
    service.play();
    service.submitBuffer(stereoBlock(480));  // 10 ms
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (service.freeFinished() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(service.freeFinished(), 0u);
    EXPECT_TRUE(service.submitted.empty());
    service.stop();
}

}  // namespace
