// The sound backend's start and end while devices come and go on two threads at once (the player's device
// and the export's finishing sound): the library is started by the first device alive and ended with the
// last, never by two threads at once. The backend's calls are watched through the hooks; the devices are
// the real ones. Runs under ThreadSanitizer in the concurrency build.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/audio/AudioOutput.h"

namespace {

using Platform::Audio::BackendHooks;

// A backend library whose state, like the real one's, is not safe from two threads: the calls count
// themselves and note any overlap.
struct WatchedBackend {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> starts{0};
    std::atomic<int> ends{0};
    int started = 0;  // the library's own state, written without a lock of its own
    int endedWhileStopped = 0;

    // Stays inside a little so that an unserialised second caller is caught there.
    void enter() {
        if (inside.fetch_add(1) != 0) ++overlaps;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    void leave() { inside.fetch_sub(1); }

    BackendHooks hooks() {
        BackendHooks h;
        h.initialize = [this] {
            enter();
            ++started;
            ++starts;
            leave();
            return true;
        };
        h.terminate = [this] {
            enter();
            if (started == 0) ++endedWhileStopped;
            started = 0;
            ++ends;
            leave();
        };
        h.hasDefaultOutput = [this] {
            enter();
            leave();
            return true;
        };
        return h;
    }
};

class AudioOutputConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::Audio::setBackendHooks(backend.hooks()); }
    void TearDown() override { Platform::Audio::setBackendHooks({}); }
    WatchedBackend backend;
};

TEST_F(AudioOutputConcurrencyTest, TheBackendStartsWithTheFirstDeviceAndEndsWithTheLast) {
    auto player = Platform::Audio::openDefaultDevice();
    ASSERT_FALSE(player->isNull());
    auto finishingSound = Platform::Audio::openDefaultDevice();
    EXPECT_EQ(backend.starts.load(), 1);
    finishingSound.reset();
    EXPECT_EQ(backend.ends.load(), 0) << "the player's device still uses the library";
    player.reset();
    EXPECT_EQ(backend.ends.load(), 1);
    EXPECT_EQ(backend.started, 0);
}

TEST_F(AudioOutputConcurrencyTest, DevicesMadeAndDroppedOnTwoThreadsNeverMeetInTheBackend) {
    auto work = [] {
        for (int i = 0; i < 200; ++i) {
            auto device = Platform::Audio::openDefaultDevice();
            EXPECT_FALSE(device->isNull());
        }
    };
    std::thread player(work), exporter(work);
    player.join();
    exporter.join();
    EXPECT_EQ(backend.overlaps.load(), 0);
    EXPECT_EQ(backend.endedWhileStopped, 0);
    EXPECT_EQ(backend.starts.load(), backend.ends.load());
    EXPECT_GE(backend.starts.load(), 1);
    EXPECT_EQ(backend.started, 0);
}

}  // namespace
