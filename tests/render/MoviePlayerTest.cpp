// The preview player over the render service's real workers, the null sound device and a clock the test
// moves: frames requested ahead and shown on the clock, late frames dropped, the sound running dry and
// coming back, the level meters on known signals and stopping in the middle of playback.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AudioTestEffects.h"
#include "RenderTestEffects.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/undo/UndoService.h"
#include "platform/audio/AudioOutput.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "render/XAudio2Service.h"
#include "support/LogCapture.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/IniFile.h"
#include "system/Singleton.h"

namespace {

using Render::MoviePlayer;

constexpr std::int64_t kFrequency = 1000000;

// Moves only when told to; a spin jumps straight to its target.
class FakeCounter : public MoviePlayer::Counter {
public:
    std::int64_t now() override { return ticks.load(); }
    std::int64_t frequency() override { return kFrequency; }
    void spinUntil(std::int64_t target) override {
        if (ticks.load() < target) ticks.store(target);
    }
    void advance(double seconds) { ticks += static_cast<std::int64_t>(seconds * kFrequency); }
    std::atomic<std::int64_t> ticks{1000 * kFrequency};
};

// Every sample of the left channel is left, of the right channel right.
class ConstantInput : public Effect::EffectBase {
public:
    ConstantInput(float left, float right) : left_(left), right_(right) {
        kind = kInput;
        media = kAudio;
        name = L"test constant";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override {
        out = std::make_unique<Media::AudioBuffer>();
        out->allocate(section.sampleRange.sampleCount, 2);
        std::fill_n(out->getChannel(0), out->samples, left_);
        std::fill_n(out->getChannel(1), out->samples, right_);
    }

private:
    float left_, right_;
};

class MoviePlayerTest : public ::testing::Test {
protected:
    MoviePlayerTest() {
        RenderTest::gpu();
        Render::RenderVideoWorker::Settings settings;
        settings.temporaryImageBudget = 1 << 16;
        render = std::make_unique<Render::RenderService>(edit(), settings);
        Platform::Audio::NullDeviceOptions options;
        options.clockPlayback = false;
        output = std::make_unique<Media::XAudio2Service>([this, options] {
            auto device = std::make_unique<Platform::Audio::NullDevice>(options);
            this->device = device.get();
            return device;
        });
        player().setCounter(counter);
        player().setAudioOutput(output.get());
        player().bufferTime = 100;  // three frames ahead at 30 fps
        scene().width = 32;
        scene().height = 18;
        scene().videoRate = 30;
        scene().videoScale = 1;
        scene().audioRate = 48000;
        scene().length = 20;
        events.instance()->addListener(events.instance()->renderVideoHandlers, &owner, [this](int mode, int frame) {
            const Media::PreviewImage* image = player().presentedImage();
            ASSERT_NE(image, nullptr);
            image->read([&](const Media::ImageBuffer& i) { EXPECT_EQ(i.width, 32u); });
            EXPECT_EQ(mode, player().mode());
            shown.push_back(frame);
        });
        events.instance()->addListener(events.instance()->changePlayStateHandlers, &owner,
                                       [this](int mode, bool playing) { states.emplace_back(mode, playing); });
    }
    ~MoviePlayerTest() override {
        render.reset();
        scene().clear();
    }

    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    Edit::Scene& scene() { return *edit().currentScene; }
    MoviePlayer& player() { return render->player(); }
    void flushWorkers() {
        render->video().flush();
        render->audio().flush();
    }
    // A tick after the workers delivered what the previous one asked for.
    void tick() {
        flushWorkers();
        player().onTimer();
    }
    // Ticks a frame apart at 30 fps until playback stops, at most the given number.
    void tickWhilePlaying(int ticks) {
        for (int i = 0; i < ticks && player().isPlaying(); ++i) {
            tick();
            counter->advance(1 / 30.0);
        }
    }
    // A sound on layer 0 from frame 0 to lastFrame, in a scene of 20 frames.
    Effect::AudioOutput& addSound(float left, float right, std::int32_t lastFrame = 20) {
        auto object = scene().createEmptyObject(0, 0, lastFrame);
        object->effects.push_back(std::make_shared<ConstantInput>(left, right));
        auto output = std::make_shared<Effect::AudioOutput>();
        object->effects.push_back(output);
        scene().updateLayerLanes();
        scene().length = 20;
        return *output;
    }

    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editGuard;
    std::unique_ptr<Render::RenderService> render;
    std::unique_ptr<Media::XAudio2Service> output;
    Platform::Audio::NullDevice* device = nullptr;
    std::shared_ptr<FakeCounter> counter = std::make_shared<FakeCounter>();
    Event::EventInstance owner;
    std::vector<int> shown;
    std::vector<std::pair<int, bool>> states;
};

// The wait for a frame's time, as the program's own steady counter runs it (it keeps the base class's
// wait): never before the target, and sleeping, not spinning, through all but its last millisecond.
TEST(MoviePlayerCounterTest, TheWaitForAFrameEndsOnTimeWithoutSpinningThroughIt) {
    class Steady : public MoviePlayer::Counter {
    public:
        std::int64_t now() override {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        }
        std::int64_t frequency() override { return 1000000000; }
    } counter;
    const auto threadCpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    for (const double waitMs : {-1.0, 0.3, 4.0, 20.0}) {
        SCOPED_TRACE(waitMs);
        const std::int64_t target = counter.now() + static_cast<std::int64_t>(waitMs * 1e6);
        const double cpuStart = threadCpuMs();
        counter.spinUntil(target);
        const std::int64_t returned = counter.now();
        const double cpu = threadCpuMs() - cpuStart;
        EXPECT_GE(returned, target);
        // A spin through the whole wait takes its whole length on the CPU.
        if (waitMs >= 4) {
            EXPECT_LT(cpu, waitMs / 2);
        }
    }
}

TEST_F(MoviePlayerTest, BufferTimeSetsHowFarAheadVideoAndAudioAreRequested) {
    struct Case {
        std::int32_t bufferTime, rate, scale;
        std::uint32_t video, audio;
    } cases[] = {
        {0, 30, 1, 2, 30},              // nothing ahead still keeps two frames and a second of sound
        {-100, 30, 1, 2, 30},           // a negative time counts as 0
        {500, 30, 1, 15, 30},           //
        {2000, 30000, 1001, 59, 59},    // 59.94 fps
        {100, 1, 1, 2, 2},              // one frame a second
        {2147483647, 30, 1, 900, 900},  // a hand-edited value past the settings dialog's 30 s
    };
    for (const Case& c : cases) {
        player().bufferTime = c.bufferTime;
        scene().videoRate = c.rate;
        scene().videoScale = c.scale;
        player().play(Render::kTaskPlayerEdit, false);
        EXPECT_EQ(player().videoAhead(), c.video) << c.bufferTime << " " << c.rate;
        EXPECT_EQ(player().audioAhead(), c.audio) << c.bufferTime << " " << c.rate;
        player().stop(false);
    }
}

// The "Player" section of mobrix2.ini is read when the player is made, a missing key taking its default,
// and written back with the values as they stand when the player goes.
TEST_F(MoviePlayerTest, ThePlayerSettingsAreReadFromAndWrittenBackToTheConfigurationDocument) {
    render.reset();
    System::Config::DocumentReference settings;
    System::IniFile& ini = settings.get();
    ini.loadMemory(
        "[Player]\r\nVolume=30\r\nBufferTime=0\r\nVisibleLevelMeterScene=0\r\n"
        "LevelMeterThresholdRed=-6\r\n");
    render = std::make_unique<Render::RenderService>(edit(), Render::RenderVideoWorker::Settings{});
    const struct {
        System::Config::Int MoviePlayer::*key;
        const char* name;
        std::int32_t read;
    } cases[] = {
        {&MoviePlayer::volume, "Volume", 30},
        {&MoviePlayer::bufferTime, "BufferTime", 0},
        {&MoviePlayer::visibleLevelMeter, "VisibleLevelMeter", 1},
        {&MoviePlayer::visibleLevelMeterScene, "VisibleLevelMeterScene", 0},
        {&MoviePlayer::levelMeterOnlyPlayback, "LevelMeterOnlyPlayback", 0},
        {&MoviePlayer::levelMeterThresholdRed, "LevelMeterThresholdRed", -6},
        {&MoviePlayer::levelMeterThresholdYellow, "LevelMeterThresholdYellow", -20},
    };
    for (const auto& c : cases) EXPECT_EQ((player().*c.key).value(), c.read) << c.name;
    player().setVolume(70);
    render.reset();
    for (const auto& c : cases) {
        const std::string expected = std::to_string(c.key == &MoviePlayer::volume ? 70 : c.read);
        EXPECT_EQ(ini.getSection("Player").findValue(c.name).text.str(), expected) << c.name;
    }
}

TEST_F(MoviePlayerTest, FramesAreBufferedAheadThenShownWhenTheClockReachesThem) {
    edit().setCurrentFrame(4);
    player().play(Render::kTaskPlayerEdit, false);
    EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{3, true}}));
    EXPECT_TRUE(scene().playing.load());
    EXPECT_NEAR(player().clock(), 4 / 30.0 - 0.333, 1e-6);
    player().onTimer();  // asks for frames 4, 5, 6; nothing is due yet
    EXPECT_TRUE(shown.empty());
    tick();  // the queue is full and the workers idle: the clock jumps to the start and frame 4 shows
    EXPECT_EQ(shown, (std::vector<int>{4}));
    EXPECT_EQ(scene().playPosition.load(), 4);
    EXPECT_NEAR(player().clock(), 4 / 30.0, 1e-6);

    tick();  // frame 5 is 33 ms away: it waits
    EXPECT_EQ(shown, (std::vector<int>{4}));
    counter->advance(0.02);  // now within 16 ms: shown on time by the spin
    tick();
    EXPECT_EQ(shown, (std::vector<int>{4, 5}));
    EXPECT_NEAR(player().clock(), 5 / 30.0, 1e-5);
    player().stop(false);
    EXPECT_EQ(scene().getCursorFrame(), 5);
}

// Asked to buffer first, the clock stays far behind until the queue is full and both workers are idle;
// the footer shows the fill until the sound starts, and is cleared then.
TEST_F(MoviePlayerTest, BufferingFirstHoldsTheClockAndShowsTheFillUntilTheSoundStarts) {
    std::vector<std::wstring> status;
    player().hooks.setStatus = [&](const std::wstring& text, const std::wstring& detail, double progress) {
        status.push_back(text + L" " + detail + L" " + std::to_wstring(static_cast<int>(progress * 100)));
    };
    edit().setCurrentFrame(2);
    player().play(Render::kTaskPlayerEdit, true);
    EXPECT_NEAR(player().clock(), 2 / 30.0 - 1800.0, 1e-6);
    player().onTimer();  // asks for frames 2, 3, 4; none has arrived
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), L"バッファリング中 (0.0%) 0");
    counter->advance(5.0);  // however long the renders take, nothing plays before they are done
    EXPECT_LT(player().clock(), 0.0);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(output->started);

    tick();  // full and idle: the clock jumps to the start, frame 2 shows and the sound starts
    EXPECT_EQ(shown, (std::vector<int>{2}));
    EXPECT_TRUE(output->started);
    EXPECT_EQ(status.back(), L"  0");
    const std::size_t count = status.size();
    tick();
    EXPECT_EQ(status.size(), count) << "the footer is left alone once the sound runs";
    player().stop(false);
}

// A tick that runs out of memory ends the playback and leaves the message loop running: the failure is
// logged, playback stops and the next tick does nothing.
TEST_F(MoviePlayerTest, ATickThatRunsOutOfMemoryStopsThePlaybackInsteadOfLeavingTheLoop) {
    bool failed = false;
    player().hooks.setStatus = [&failed](const std::wstring&, const std::wstring&, double) {
        if (!std::exchange(failed, true)) throw std::bad_alloc();
    };
    player().play(Render::kTaskPlayerEdit, true);
    ASSERT_TRUE(player().isPlaying());
    EXPECT_NO_THROW(player().onTimer());
    EXPECT_FALSE(player().isPlaying());
    EXPECT_NO_THROW(player().onTimer());
    EXPECT_FALSE(player().isPlaying());
}

// The volume control's value reaches the sound clamped to 0 .. 100 and is kept in "Volume", which the
// next playback starts with.
TEST_F(MoviePlayerTest, TheVolumeIsClampedKeptAndGivenToTheSound) {
    player().volume = 40;
    player().play(Render::kTaskPlayerEdit, false);
    ASSERT_NE(device, nullptr);
    EXPECT_FLOAT_EQ(device->volume(), 0.4f);
    const struct { std::int32_t asked, kept; } cases[] = {{150, 100}, {-5, 0}, {70, 70}};
    for (const auto& c : cases) {
        player().setVolume(c.asked);
        EXPECT_EQ(player().volume.value(), c.kept) << c.asked;
        EXPECT_FLOAT_EQ(device->volume(), c.kept / 100.0f) << c.asked;
    }
    player().stop(false);
    player().setVolume(25);
    player().play(Render::kTaskPlayerEdit, false);
    EXPECT_FLOAT_EQ(device->volume(), 0.25f);
    player().stop(false);
}

TEST_F(MoviePlayerTest, LateFramesAreDroppedWhileLaterOnesWaitButTheLastOneIsShown) {
    player().play(Render::kTaskPlayerEdit, false);
    player().onTimer();
    flushWorkers();
    ASSERT_EQ(player().queuedFrames(), 3u);
    // The clock reaches frame 10: frames 0 and 1 are dropped, frame 2 is the only one left and shows.
    counter->advance(0.333 + 10 / 30.0);
    player().onTimer();
    EXPECT_EQ(shown, (std::vector<int>{2}));
    EXPECT_EQ(scene().playPosition.load(), 2);

    // Frames 3 and 4 arrive behind the clock: the first one into the empty queue is kept, the next dropped.
    std::promise<void> release;
    render->video().walkThread().postUntagged([f = release.get_future().share()] { f.wait(); });
    player().onTimer();
    release.set_value();
    flushWorkers();
    EXPECT_EQ(player().queuedFrames(), 1u);
    EXPECT_GE(render->video().playerFrame.load(), 9);  // the clock's frame, truncated
    player().stop(false);
    EXPECT_EQ(scene().getCursorFrame(), 2);
}

// However far ahead it may render, a tick asks each worker for four frames at most, and the sound output
// is never handed more than 64 blocks or 3,840,000 bytes at a time.
TEST_F(MoviePlayerTest, ATickAsksForFourFramesAtMostAndTheSoundOutputsQueueIsBounded) {
    const auto holdWalk = [](Worker::WorkerThread& walk, std::shared_future<void> gate) {
        std::promise<void> running;
        walk.postUntagged([&running, gate] {
            running.set_value();
            gate.wait();
        });
        running.get_future().wait();
    };
    const struct {
        std::int32_t rate;
        std::size_t blocks;
    } cases[] = {{30, 64}, {5, 50}};  // 12,800-byte blocks at 30 fps; 76,800-byte ones at 5 fps
    player().bufferTime = 30000;
    scene().length = 2000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        scene().videoRate = c.rate;
        player().play(Render::kTaskPlayerEdit, false);
        std::promise<void> release;
        const std::shared_future<void> gate = release.get_future().share();
        holdWalk(render->video().walkThread(), gate);
        holdWalk(render->audio().walkThread(), gate);
        player().onTimer();
        EXPECT_EQ(render->video().walkThread().queuedCount(), 4u);
        EXPECT_EQ(render->audio().walkThread().queuedCount(), 4u);
        release.set_value();
        for (int i = 0; i < 30; ++i) tick();
        EXPECT_EQ(output->submitted.size(), c.blocks);
        EXPECT_LE(output->queuedBytes, 3840000u);
        EXPECT_GT(player().queuedAudio(), 0u) << "more was rendered than the output may hold";
        player().stop(false);
    }
}

TEST_F(MoviePlayerTest, TheSoundRunningDryRestartsOneSecondLater) {
    scene().length = 100;
    player().play(Render::kTaskPlayerEdit, false);
    tick();
    tick();  // clock started, voice started, blocks submitted
    ASSERT_TRUE(output->started);
    EXPECT_FALSE(output->submitted.empty());
    device->play(48000 * 60);  // everything queued plays away
    const double now = player().clock();
    tick();
    EXPECT_FALSE(output->started);
    EXPECT_NEAR(player().startTime(), now + 1.0, 1e-3);
    tick();
    EXPECT_FALSE(output->started) << "the voice waits for the moved start";
    EXPECT_GT(output->submitted.size(), 0u);
    counter->advance(1.0);
    tick();
    EXPECT_TRUE(output->started);
    EXPECT_GT(output->freeFinished(), 0u);
    player().stop(false);
    EXPECT_TRUE(output->submitted.empty());
    EXPECT_EQ(player().queuedAudio(), 0u);
}

// Each frame's sound reaches the output as one block of whole 32-byte units: the frame's samples,
// interleaved left then right, are what plays, and the rest of the block is silence. At 44.1 kHz and
// 30 fps a frame has 1470 samples: 11,760 bytes in a block of 11,776.
TEST_F(MoviePlayerTest, EachFramesSoundIsOneBlockOfWhole32ByteUnitsOfWhichOnlyItsSamplesPlay) {
    scene().audioRate = 44100;
    addSound(0.5f, -0.25f);
    edit().setCurrentFrame(0);
    player().play(Render::kTaskPlayerEdit, false);
    for (int i = 0; i < 3; ++i) tick();
    ASSERT_TRUE(output->started);
    ASSERT_FALSE(output->submitted.empty());
    for (const System::AlignedBuffer& block : output->submitted) {
        ASSERT_EQ(block.size(), 11760u);
        EXPECT_EQ(block.capacity(), 11776u);
        const float* samples = reinterpret_cast<const float*>(block.data());
        EXPECT_FLOAT_EQ(samples[0], 0.5f);
        EXPECT_FLOAT_EQ(samples[1], -0.25f);
        EXPECT_FLOAT_EQ(samples[2 * 1469], 0.5f);
        EXPECT_FLOAT_EQ(samples[2 * 1469 + 1], -0.25f);
        EXPECT_TRUE(std::all_of(block.data() + block.size(), block.data() + block.capacity(),
                                [](std::uint8_t b) { return b == 0; }));
    }
    player().stop(false);
}

TEST_F(MoviePlayerTest, LevelMetersOnKnownSignals) {
    struct Case {
        float left, right;
        float leftDb, rightDb;
    } cases[] = {
        {0.0f, 0.0f, -60.0f, -60.0f},
        {1.0f, -1.0f, 0.0f, 0.0f},         // full scale either way up
        {0.5f, -0.1f, -6.0206f, -20.0f},   // a negative-only channel is as loud as its mirror
        {4.0f, 0.001f, 12.0412f, -60.0f},  // above full scale is shown, below −60 dB is silence
    };
    for (const Case& c : cases) {
        scene().clear();
        addSound(c.left, c.right);
        edit().setCurrentFrame(0);
        player().play(Render::kTaskPlayerEdit, false);
        for (int i = 0; i < 4; ++i) tick();
        // Frame 11 fills the twelve-frame RMS ring at 30 fps.
        scene().playPosition = 11;
        const MoviePlayer::LevelRecord levels = player().getLevelMeter();
        EXPECT_EQ(levels.frame, 11);
        EXPECT_NEAR(levels.left.peak, c.leftDb, 1e-3) << c.left;
        EXPECT_NEAR(levels.left.rms, c.leftDb, 1e-3) << c.left;
        EXPECT_NEAR(levels.left.held, c.leftDb, 1e-3) << c.left;
        EXPECT_NEAR(levels.right.peak, c.rightDb, 1e-3) << c.right;
        EXPECT_NEAR(levels.right.rms, c.rightDb, 1e-3) << c.right;
        EXPECT_EQ(levels.left.fourth, -60.0f);
        player().stop(false);
        EXPECT_EQ(player().getLevelMeter().left.peak, -60.0f);
    }
}

// What plays is what the program's output mixes: its 音量 and the layer's volume and balance.
TEST_F(MoviePlayerTest, PlaybackCarriesTheOutputsVolumeAndTheLayersBalance) {
    Effect::AudioOutput& output = addSound(1.0f, 1.0f);
    for (std::size_t k = 0; k < output.volume.values().size(); ++k)
        output.volume.setValue(50, static_cast<std::int32_t>(k));
    scene().findLayerLane(0)->layer->balance = -50;  // halves the right channel
    edit().setCurrentFrame(0);
    player().play(Render::kTaskPlayerEdit, false);
    for (int i = 0; i < 4; ++i) tick();
    scene().playPosition = 11;
    const MoviePlayer::LevelRecord levels = player().getLevelMeter();
    EXPECT_NEAR(levels.left.peak, -6.0206f, 1e-3);    // 0.5
    EXPECT_NEAR(levels.right.peak, -12.0412f, 1e-3);  // 0.25
    player().stop(false);
}

TEST_F(MoviePlayerTest, PeakFallsSixtyDecibelsASecondAndHiddenMetersComputeNothing) {
    // Silence after a loud frame: the shown peak falls 2 dB a frame at 30 fps and the hold stays.
    addSound(1.0f, 1.0f, 0);
    player().play(Render::kTaskPlayerEdit, false);
    tick();
    tick();
    scene().playPosition = 3;
    const MoviePlayer::LevelRecord levels = player().getLevelMeter();
    EXPECT_EQ(levels.frame, 3);
    EXPECT_NEAR(levels.left.peak, -6.0f, 1e-3);
    EXPECT_NEAR(levels.left.held, 0.0f, 1e-3);
    player().stop(false);

    player().visibleLevelMeter = 0;
    edit().setCurrentFrame(0);
    player().play(Render::kTaskPlayerEdit, false);
    tick();
    tick();
    scene().playPosition = 3;
    EXPECT_EQ(player().getLevelMeter().frame, 0);
    EXPECT_EQ(player().getLevelMeter().left.peak, -60.0f);
    player().stop(false);
    player().visibleLevelMeter = 1;
}

// At half a frame a second a frame lasts two seconds, longer than the 60 dB a second that the shown peak
// falls: after a loud frame (+12 dB) the next silent one shows silence, while the hold keeps the peak.
TEST_F(MoviePlayerTest, AtUnderOneFrameASecondTheShownPeakFallsAllTheWayInAFrame) {
    addSound(4.0f, 4.0f, 0);
    scene().videoRate = 1;
    scene().videoScale = 2;
    scene().length = 4;
    player().play(Render::kTaskPlayerEdit, false);
    tick();
    tick();
    scene().playPosition = 0;
    EXPECT_NEAR(player().getLevelMeter().left.peak, 12.0412f, 1e-3);
    scene().playPosition = 1;
    const MoviePlayer::LevelRecord levels = player().getLevelMeter();
    ASSERT_EQ(levels.frame, 1);
    EXPECT_EQ(levels.left.peak, -60.0f);
    EXPECT_EQ(levels.right.peak, -60.0f);
    EXPECT_NEAR(levels.left.held, 12.0412f, 1e-3);
    player().stop(false);
}

// One loud frame, then silence, at 30 fps: the held peak stays for the three-second hold (90 frames) and
// drops on the frame after; the RMS level averages the last 0.4 s (12 frames), so the loud frame counts a
// twelfth until the ring has gone round.
TEST_F(MoviePlayerTest, ThePeakHoldLastsThreeSecondsAndTheRmsAveragesTheLastFourTenthsOfASecond) {
    addSound(1.0f, 1.0f, 0);
    scene().length = 200;
    player().bufferTime = 5000;
    player().play(Render::kTaskPlayerEdit, false);
    for (int i = 0; i < 30; ++i) tick();
    const float twelfth = static_cast<float>(20.0 * std::log10(std::sqrt(1.0 / 12.0)));
    const struct {
        std::int32_t position;
        float rms, held;
    } cases[] = {
        {0, twelfth, 0.0f}, {11, twelfth, 0.0f}, {12, -60.0f, 0.0f}, {90, -60.0f, 0.0f}, {91, -60.0f, -60.0f},
    };
    for (const auto& c : cases) {
        scene().playPosition = c.position;
        const MoviePlayer::LevelRecord levels = player().getLevelMeter();
        EXPECT_EQ(levels.frame, c.position);
        EXPECT_NEAR(levels.left.rms, c.rms, 1e-3) << c.position;
        EXPECT_NEAR(levels.right.rms, c.rms, 1e-3) << c.position;
        EXPECT_NEAR(levels.left.held, c.held, 1e-3) << c.position;
        EXPECT_NEAR(levels.right.held, c.held, 1e-3) << c.position;
    }
    player().stop(false);
}

// The scene preview's scene plays on its own rate and length while the playback state stays on the edit
// scene, whose cursor is left alone; at the end the scene preview goes back to the frame it showed.
TEST_F(MoviePlayerTest, TheScenePreviewsOwnScenePlaysOnItsOwnRateAndLength) {
    std::shared_ptr<Edit::Scene> other = edit().project.findOrCreateScene(5);
    other->width = 32;
    other->height = 18;
    other->videoRate = 10;
    other->videoScale = 1;
    other->audioRate = 48000;
    other->length = 4;
    other->previewFrame = 2;
    edit().project.previewSceneId = other->id;
    edit().setCurrentFrame(7);
    player().bufferTime = 500;
    player().play(Render::kTaskPlayerScene, false);
    EXPECT_EQ(player().videoAhead(), 5u);
    EXPECT_EQ(player().audioAhead(), 10u);
    EXPECT_TRUE(scene().playing.load());
    EXPECT_EQ(scene().playMode, 4);
    EXPECT_EQ(scene().playPosition.load(), 2);
    EXPECT_FALSE(other->playing.load());
    tickWhilePlaying(40);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(scene().playPosition.load(), 4);
    EXPECT_EQ(other->previewFrame, 2);
    EXPECT_EQ(scene().getCursorFrame(), 7);
    EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{4, true}, {4, false}}));
}

TEST_F(MoviePlayerTest, StopInTheMiddleLeavesNothingBehind) {
    edit().setCurrentFrame(2);
    player().play(Render::kTaskPlayerEdit, false);
    player().play(Render::kTaskPlayerEdit, false);  // already playing: nothing new
    tick();
    tick();
    player().onTimer();  // requests on their way when the stop comes
    player().stop(false);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_FALSE(scene().playing.load());
    EXPECT_EQ(player().queuedFrames(), 0u);
    EXPECT_EQ(player().queuedAudio(), 0u);
    EXPECT_EQ(render->video().walkThread().queuedCount(), 0u);
    EXPECT_FALSE(output->started);
    EXPECT_EQ(scene().getCursorFrame(), 2) << "the last frame shown";
    const std::size_t count = shown.size();
    flushWorkers();
    player().onTimer();  // a late tick of a stopped player does nothing
    EXPECT_EQ(shown.size(), count);
    player().stop(false);  // idle: nothing
    EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}}));
}

// A frame listener may ask the player about its queue, stop it and play again from another frame (a seek
// from the preview): nothing waits on itself, and the frames of each playback reach the listeners in order.
TEST_F(MoviePlayerTest, AFrameListenerMayStopAndSeekThePlayer) {
    std::atomic<bool> finished{false};
    std::thread watchdog([&finished] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!finished.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!finished.load()) {
            std::fprintf(stderr, "a frame listener that stops the player hangs\n");
            std::_Exit(1);
        }
    });
    Event::EventInstance seeking;
    bool seeked = false;
    std::vector<std::size_t> queued;
    events.instance()->addListener(events.instance()->renderVideoHandlers, &seeking, [&](int, int frame) {
        queued.push_back(player().queuedFrames());
        if (frame != 3 || std::exchange(seeked, true)) return;
        player().stop(false);
        edit().setCurrentFrame(10);
        player().play(Render::kTaskPlayerEdit, false);
    });
    edit().setCurrentFrame(1);
    player().play(Render::kTaskPlayerEdit, false);
    for (int i = 0; i < 12 && player().isPlaying(); ++i) {
        tick();
        counter->advance(1 / 30.0);
    }
    const bool playing = player().isPlaying();
    player().stop(false);
    finished.store(true);
    watchdog.join();

    EXPECT_TRUE(seeked);
    EXPECT_TRUE(playing);
    EXPECT_EQ(queued.size(), shown.size());
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 5), (std::vector<int>{1, 2, 3, 10, 11}));
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}, {3, true}, {3, false}}));
    events.instance()->unregisterInstance(&seeking);
}

TEST_F(MoviePlayerTest, TheEndOfTheSceneStopsAndPutsTheCursorBack) {
    scene().length = 3;
    edit().setCurrentFrame(1);
    player().play(Render::kTaskPlayerEdit, false);
    tickWhilePlaying(20);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scene().playPosition.load(), 3);
    EXPECT_EQ(scene().getCursorFrame(), 1);
}

// The last frames of the frame axis at 0.1 fps lie 2e10 s in, 2e19 ticks of a nanosecond counter: the
// clock still runs from there, shows them on time and ends.
TEST_F(MoviePlayerTest, TheLastFramesOfTheFrameAxisPlayAtASlowFrameRate) {
    class Nanoseconds : public MoviePlayer::Counter {
    public:
        std::int64_t now() override { return ticks; }
        std::int64_t frequency() override { return 1000000000; }
        void spinUntil(std::int64_t target) override { ticks = std::max(ticks, target); }
        std::int64_t ticks = 5000000000000;
    };
    auto nanoseconds = std::make_shared<Nanoseconds>();
    player().setCounter(nanoseconds);
    scene().videoRate = 1;
    scene().videoScale = 10;
    scene().length = 2147483647;
    edit().setCurrentFrame(2147483645);
    player().play(Render::kTaskPlayerEdit, false);
    EXPECT_NEAR(player().clock(), 21474836450.0 - 0.333, 1e-3);
    for (int i = 0; i < 12 && player().isPlaying(); ++i) {
        tick();
        nanoseconds->ticks += 5000000000;  // half a frame
    }
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(shown, (std::vector<int>{2147483645, 2147483646, 2147483647}));
    EXPECT_EQ(scene().getCursorFrame(), 2147483645);
}

TEST_F(MoviePlayerTest, EditsAndSceneModesStopOrRefuse) {
    player().play(Render::kTaskPlayerEdit, false);
    std::shared_ptr<Edit::Object> none;
    events.instance()->callListeners(events.instance()->updateObjectHandlers, none);
    EXPECT_FALSE(player().isPlaying());

    edit().project.previewSceneId = 77;
    try {
        player().play(Render::kTaskPlayerScene, false);
        ADD_FAILURE() << "a preview scene that does not exist plays";
    } catch (const System::Exception::Error& error) {
        EXPECT_NE(std::string(error.what()).find("invalid scene index"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("Edit::EditService::findSceneOrThrow"), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(player().isPlaying());

    // The scene preview's scene plays on the edit scene's flag and comes back to its preview frame.
    edit().project.previewSceneId = scene().id;
    scene().previewFrame = 5;
    player().play(Render::kTaskPlayerScene, true);
    EXPECT_TRUE(scene().playing.load());
    EXPECT_EQ(scene().playMode, 4);
    tick();
    tick();
    events.instance()->callListeners(events.instance()->changeSceneHandlers, 0);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(scene().previewFrame, 5);
}

TEST_F(MoviePlayerTest, WithoutSoundPicturesStillPlay) {
    Platform::Audio::NullDeviceOptions failing;
    failing.failOpen = true;
    Media::XAudio2Service silent([failing] { return std::make_unique<Platform::Audio::NullDevice>(failing); });
    player().setAudioOutput(&silent);
    scene().length = 100;
    player().play(Render::kTaskPlayerEdit, true);
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_FALSE(silent.started);
    EXPECT_EQ(player().queuedAudio(), player().audioAhead());
    EXPECT_EQ(shown, (std::vector<int>{0}));
    player().stop(false);
}

// A sound card missing at one playback (unplugged, busy) is looked for again at the next: the pictures
// play silently the first time and with sound once the card answers.
TEST_F(MoviePlayerTest, ASoundCardMissingAtOnePlaybackIsTriedAgainAtTheNext) {
    int asked = 0;
    Media::XAudio2Service output([&asked]() -> std::unique_ptr<Platform::Audio::OutputDevice> {
        if (asked++ == 0) return nullptr;
        return std::make_unique<Platform::Audio::NullDevice>();
    });
    player().setAudioOutput(&output);
    scene().length = 100;
    player().play(Render::kTaskPlayerEdit, true);
    for (int i = 0; i < 4; ++i) tick();
    EXPECT_FALSE(output.hasPlayer());
    EXPECT_FALSE(output.started);
    player().stop(false);

    player().play(Render::kTaskPlayerEdit, true);
    for (int i = 0; i < 4 && !output.started; ++i) tick();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(output.hasPlayer());
    EXPECT_TRUE(output.started);
    player().stop(false);
    EXPECT_FALSE(output.started);
}

// A device that refuses to start or to stop: a WARN, the sound goes, the pictures go on, and the stop
// that every edit command runs first does not fail.
TEST_F(MoviePlayerTest, ASoundDeviceThatFailsToStartOrStopDropsTheSoundAndThePicturesGoOn) {
    const struct { bool failStart, failStop; } cases[] = {{true, false}, {false, true}, {true, true}};
    addSound(1.0f, 1.0f);
    scene().length = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start fails " << c.failStart << ", stop fails " << c.failStop);
        Platform::Audio::NullDeviceOptions options;
        options.clockPlayback = false;
        options.failStart = c.failStart;
        options.failStop = c.failStop;
        Media::XAudio2Service failing([options] { return std::make_unique<Platform::Audio::NullDevice>(options); });
        player().setAudioOutput(&failing);
        shown.clear();
        ::Test::LogCapture log;
        player().play(Render::kTaskPlayerEdit, false);
        ASSERT_NO_THROW({
            for (int i = 0; i < 4; ++i) {
                tick();
                counter->advance(1.0 / 30);
            }
        });
        EXPECT_TRUE(player().isPlaying());
        if (c.failStart) {
            EXPECT_FALSE(failing.hasPlayer()) << "the sound is dropped";
            EXPECT_EQ(log.count("WARN"), 1u);
        } else {
            EXPECT_TRUE(failing.started);
        }
        for (int i = 0; i < 4; ++i) {
            tick();
            counter->advance(1.0 / 30);
        }
        EXPECT_GT(shown.size(), 1u) << "the pictures go on";
        EXPECT_NO_THROW(player().stop(false));
        EXPECT_FALSE(player().isPlaying());
        EXPECT_FALSE(failing.hasPlayer() && failing.started);
        EXPECT_GE(log.count("WARN"), 1u);
        // The next playback tries the device again and ends as cleanly.
        player().play(Render::kTaskPlayerEdit, false);
        tick();
        counter->advance(1.0 / 30);
        tick();
        EXPECT_NO_THROW(player().stop(false));
        player().setAudioOutput(output.get());
    }
}

// A tick runs from the message loop, where an error would end the program: an error while a frame is
// shown (a preview that fails to take it) stops playback, is logged and shown, and the next play works.
TEST_F(MoviePlayerTest, AnErrorInATickStopsPlaybackInsteadOfLeavingTheLoop) {
    addSound(0.5f, 0.5f);
    bool fail = true;
    Event::EventInstance failing;
    events.instance()->addListener(events.instance()->renderVideoHandlers, &failing, [&](int, int) {
        if (std::exchange(fail, false)) throw System::Exception::fromMessage("Test::preview", "preview failed.", "");
    });
    ::Test::LogCapture log;
    player().play(Render::kTaskPlayerEdit, false);
    ASSERT_NO_THROW(tickWhilePlaying(8));
    EXPECT_FALSE(player().isPlaying());
    EXPECT_FALSE(scene().playing.load());
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), std::make_pair(int(Render::kTaskPlayerEdit), false));
    bool reported = false;
    for (const auto& line : log.ofType("ERROR"))
        reported = reported || line.message.find("preview failed.") != std::string::npos;
    EXPECT_TRUE(reported);
    // Nothing of the stopped playback is left over: the next one plays on.
    shown.clear();
    player().play(Render::kTaskPlayerEdit, false);
    for (int i = 0; i < 6; ++i) {
        tick();
        counter->advance(1.0 / 30);
    }
    EXPECT_TRUE(player().isPlaying());
    EXPECT_GT(shown.size(), 1u);
    player().stop(false);
}

}  // namespace
