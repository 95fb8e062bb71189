#pragma once
// Render::MoviePlayer: plays a scene in real time with sound, the edit scene (mode 3) or the scene that the
// scene preview shows (mode 4). It keeps the video and audio workers a little ahead of a playback clock,
// shows each rendered frame when the clock reaches it and drops frames that come too late, feeds the
// mixed audio to the audio output and computes the level-meter values. A 12 ms timer that the message loop
// waits on drives it; the mode is the tag of every render request it makes.
//
// The clock is scene time in seconds: (counter now − clock base) / counter frequency. It starts a little
// behind the start frame (1800 s while buffering first, else 0.333 s) and jumps to the start as soon as the
// first frames are queued and both workers have nothing waiting.
//
// Frame hand-over: while the video-rendered listeners run for a player frame, presentedImage() is the
// frame being shown. The frame has left the queue and the listeners run without the frame lock: they may
// ask the player anything, stop it or play again from another frame.
//
// Threads: play, stop, onTimer, getLevelMeter, setVolume and presentedImage on the main thread; the two
// render callbacks on the video object thread and the audio walk thread. Locks nest only as frame lock →
// level lock and audio lock → level lock.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/PreviewImage.h"
#include "render/RenderVideoWorker.h"
#include "system/AlignedBuffer.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "system/SyncTimer.h"

namespace Edit {
class EditService;
class Scene;
}  // namespace Edit
namespace Media {
class AudioBuffer;
class RenderBuffer;
class XAudio2Service;
}  // namespace Media

namespace Render {

class RenderAudioWorker;

class MoviePlayer : public Event::EventInstance {
public:
    // The counter the playback clock reads (a monotonic clock; tests hand in one they move themselves).
    class Counter {
    public:
        virtual ~Counter() = default;
        virtual std::int64_t now() = 0;
        virtual std::int64_t frequency() = 0;
        // Returns once now() has reached target: a frame due within 16 ms is shown exactly on time. The
        // thread sleeps until a millisecond before the target and spins only that millisecond.
        virtual void spinUntil(std::int64_t target);
    };

    // What the player needs of the window side, set by the program once the windows exist; each may stay
    // empty (tests drive onTimer themselves). Installed by app/PlayerHooks.cpp.
    struct Hooks {
        std::function<void(int handle, std::function<void()> callback)> registerWaitHandle;
        std::function<void(int handle)> unregisterWaitHandle;
        // The main window's cursor: busy while playing, the arrow otherwise.
        std::function<void(bool playing)> setPlayingCursor;
        // The footer status; an empty text clears it.
        std::function<void(const std::wstring& text, const std::wstring& detail, double progress)> setStatus;
        // Mode 4 stopped: the scene preview shows the frame (clamped and stored as the scene's preview frame).
        std::function<void(std::int32_t frame)> showScenePreviewFrame;
        // Playback stopped: a backup that fell due meanwhile is written now.
        std::function<void()> autoBackup;
    };

    struct ChannelLevels {
        float peak = -60.0f;
        float rms = -60.0f;
        float held = -60.0f;
        float fourth = -60.0f;
    };
    struct LevelRecord {
        std::int32_t frame = 0;
        ChannelLevels left;
        ChannelLevels right;
    };
    struct FrameEntry {
        std::int32_t frame = 0;
        std::unique_ptr<Media::PreviewImage> image;
    };
    struct AudioEntry {
        std::int32_t frame = 0;
        System::AlignedBuffer buffer;  // interleaved stereo float, left then right
    };
    struct RmsMeter {
        std::int32_t index = 0;
        std::int32_t length = 1;
        std::vector<float> ring = std::vector<float>(1, 0.0f);
    };

    // audio may be null: playback then has no sound.
    MoviePlayer(Edit::EditService& edit, RenderVideoWorker& video, RenderAudioWorker& audio,
                Media::XAudio2Service* audioOutput);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Mode kTaskPlayerEdit or kTaskPlayerScene; nothing while playing. Mode 4 throws "invalid scene index"
    // when the project's preview scene does not exist.
    void play(RenderTaskType mode, bool waitForBuffer);
    // keepCursor: the preview goes back to the frame it showed before playback; else it stays on the last
    // frame shown. Nothing while idle.
    void stop(bool keepCursor);
    // One tick of the timer (main thread). An error of the tick stops playback and is shown; it never
    // leaves the call.
    void onTimer();
    // The levels of the frame shown last (main thread).
    LevelRecord getLevelMeter();
    // Percent, clamped to 0 .. 100, stored in "Volume" and handed to the output.
    void setVolume(std::int32_t volume);

    bool isPlaying() const { return playing_.load(std::memory_order_acquire); }
    RenderTaskType mode() const { return mode_; }
    // The frame being shown, inside the video-rendered listeners only (else null).
    const Media::PreviewImage* presentedImage() const { return presenting_; }

    // Test seams, while idle: the clock's counter and the audio output.
    void setCounter(std::shared_ptr<Counter> counter);
    void setAudioOutput(Media::XAudio2Service* output) { output_ = output; }
    Media::XAudio2Service* audioOutput() const { return output_; }
    // The playback clock in seconds of scene time.
    double clock() const;
    std::uint32_t videoAhead() const { return videoAhead_; }
    std::uint32_t audioAhead() const { return audioAhead_; }
    double startTime() const { return startTime_; }
    std::size_t queuedFrames();
    std::size_t queuedAudio();

    Hooks hooks;

    System::Config::Group config{"Player"};
    System::Config::Int volume{config, "Volume", 100};
    System::Config::Int bufferTime{config, "BufferTime", 500};
    System::Config::Int visibleLevelMeter{config, "VisibleLevelMeter", 1};
    System::Config::Int visibleLevelMeterScene{config, "VisibleLevelMeterScene", 1};
    System::Config::Int levelMeterOnlyPlayback{config, "LevelMeterOnlyPlayback", 0};
    System::Config::Int levelMeterThresholdRed{config, "LevelMeterThresholdRed", -3};
    System::Config::Int levelMeterThresholdYellow{config, "LevelMeterThresholdYellow", -20};

private:
    void tick();
    void setClock(double seconds);
    void requestFrames();
    void presentFrames();
    void adjustClock();
    void submitAudio();
    void requestAudio();
    // Runs a call of the sound output; when the device fails, a WARN is logged and the sound is dropped
    // (the stream closed), so playback goes on with pictures only. False when it failed.
    bool outputCall(const char* place, const std::function<void()>& call);
    void onFrameRendered(std::int32_t frame, Media::RenderBuffer& buffer);
    void onAudioRendered(std::int32_t frame, Media::AudioBuffer& buffer);
    void resetMeters();
    void computeLevels(std::int32_t frame, const Media::AudioBuffer& buffer);
    void clearLevels();
    bool workersIdle() const;
    double frameTime(double frame) const { return frame * scale_ / rate_; }

    Edit::EditService* edit_;
    RenderVideoWorker* video_;
    RenderAudioWorker* audioWorker_;
    Media::XAudio2Service* output_;
    System::Config::GroupBinding binding_{config};

    std::mutex frameMutex_;
    std::mutex audioMutex_;
    std::mutex levelMutex_;

    // The edit scene, which carries the playback fields whatever the mode, and the scene played.
    std::shared_ptr<Edit::Scene> editScene_;
    std::shared_ptr<Edit::Scene> scene_;
    std::atomic<bool> playing_{false};
    RenderTaskType mode_ = kTaskPlayerEdit;
    // Copied from the scene at play, so that the render callbacks never read the scene.
    std::int32_t rate_ = 30;
    std::int32_t scale_ = 1;
    std::uint32_t sceneId_ = 0;
    std::uint32_t nextVideoFrame_ = 0;
    std::uint32_t nextAudioFrame_ = 0;
    std::int32_t lastFrame_ = 0;
    // startTime_ moves forward at an underrun; clockStartTime_ is where the clock first starts.
    double startTime_ = 0.0;
    double clockStartTime_ = 0.0;
    double endTime_ = 0.0;
    std::uint32_t videoAhead_ = 2;
    std::uint32_t audioAhead_ = 2;
    bool waitForBuffer_ = false;

    LevelRecord currentLevels_;
    struct PeakMeter {
        float held = -60.0f;
        float shown = -60.0f;
        float decay = 2.0f;
        std::int32_t holdFrame = 0;
        std::int32_t holdLength = 90;
    };
    PeakMeter peaks_[2];
    RmsMeter rms_[2];

    std::shared_ptr<Counter> counter_;
    std::int64_t frequency_ = 1;
    std::atomic<double> clockBase_{0.0};
    Sync::Timer timer_;
    bool timerRegistered_ = false;

    std::deque<FrameEntry> frames_;
    std::deque<AudioEntry> audioQueue_;
    std::deque<LevelRecord> levels_;
    const Media::PreviewImage* presenting_ = nullptr;
};

}  // namespace Render
