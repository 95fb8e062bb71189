#include "render/MoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <thread>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "media/AudioBuffer.h"
#include "platform/os/HResult.h"
#include "render/RenderAudioWorker.h"
#include "render/XAudio2Service.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/MessageBox.h"

namespace Render {

namespace {

constexpr std::uint32_t kTimerInterval = 12;
constexpr std::size_t kMaxPerTick = 4;
constexpr std::size_t kMaxOutputBuffers = 64;
constexpr std::uint32_t kMaxOutputBytes = 3840000;
constexpr double kEpsilon = 0.000000001;
constexpr std::int32_t kMaxBufferTime = 30000;
constexpr double kSpinWindow = 0.016;
constexpr float kSilence = -60.0f;

class SteadyCounter final : public MoviePlayer::Counter {
public:
    std::int64_t now() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::int64_t frequency() override { return 1000000000; }
};

float toDecibels(double x) {
    if (x <= 0.0) return kSilence;
    return static_cast<float>(std::clamp(20.0 * std::log10(x), -60.0, 60.0));
}

}  // namespace

void MoviePlayer::Counter::spinUntil(std::int64_t target) {
    // The thread sleeps through all but the last stretch and spins only that: a sleep may end a little
    // late, the spin ends on time, and a wait of up to a frame no longer holds a core busy.
    const std::int64_t f = frequency();
    const std::int64_t spinTicks = f > 0 ? std::max<std::int64_t>(f / 1000, 1) : 0;
    for (;;) {
        const std::int64_t left = target - now();
        if (left <= 0) return;
        if (spinTicks == 0 || left <= spinTicks) continue;
        const double seconds = static_cast<double>(left - spinTicks) / static_cast<double>(f);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

MoviePlayer::MoviePlayer(Edit::EditService& edit, RenderVideoWorker& video, RenderAudioWorker& audio,
                         Media::XAudio2Service* audioOutput)
    : edit_(&edit), video_(&video), audioWorker_(&audio), output_(audioOutput) {
    setCounter(std::make_shared<SteadyCounter>());
    if (Event::EventService* events = eventService()) {
        // An edit of any object or another scene ends playback where it stands.
        events->addListener(events->updateObjectHandlers, this,
                            [this](std::shared_ptr<Edit::Object>&) { stop(false); });
        events->addListener(events->changeSceneHandlers, this, [this](int) { stop(false); });
    }
}

MoviePlayer::~MoviePlayer() {
    try {
        stop(false);
    } catch (const std::exception&) {
        // Shut-down goes on; the workers are stopped by their owner next.
    }
}

void MoviePlayer::setCounter(std::shared_ptr<Counter> counter) {
    counter_ = std::move(counter);
    frequency_ = std::max<std::int64_t>(counter_->frequency(), 1);
}

double MoviePlayer::clock() const {
    return (static_cast<double>(counter_->now()) - clockBase_.load(std::memory_order_acquire)) /
           static_cast<double>(frequency_);
}

void MoviePlayer::setClock(double seconds) {
    // The base is kept as a double: near the far end of the frame axis at a slow frame rate the counter
    // value at which the clock read 0 lies beyond 64 bits (frame 2147483647 at 0.1 fps is 2e10 s, 2e19 ns).
    // It stays a whole number of ticks, so that the clock reads exactly what it did with an integer base.
    clockBase_.store(static_cast<double>(counter_->now()) - std::trunc(static_cast<double>(frequency_) * seconds),
                     std::memory_order_release);
}

std::size_t MoviePlayer::queuedFrames() {
    std::lock_guard lock(frameMutex_);
    return frames_.size();
}

std::size_t MoviePlayer::queuedAudio() {
    std::lock_guard lock(audioMutex_);
    return audioQueue_.size();
}

bool MoviePlayer::workersIdle() const {
    return video_->walkThread().queuedCount() == 0 && audioWorker_->walkThread().queuedCount() == 0;
}

// ---- Play and stop ----

void MoviePlayer::play(RenderTaskType mode, bool waitForBuffer) {
    if (isPlaying()) return;
    if (mode != kTaskPlayerEdit && mode != kTaskPlayerScene) return;
    std::shared_ptr<Edit::Scene> editScene = edit_->currentScene;
    if (!editScene) return;
    std::shared_ptr<Edit::Scene> scene;
    std::int32_t start = 0;
    if (mode == kTaskPlayerEdit) {
        scene = editScene;
        start = scene->getCursorFrame();
    } else {
        scene = edit_->findSceneOrThrow(edit_->project.previewSceneId);
        start = scene->previewFrame;
    }

    editScene_ = std::move(editScene);
    scene_ = scene;
    mode_ = mode;
    sceneId_ = scene->id;
    // A scene without a valid rate would divide by zero in every time below.
    rate_ = std::max(scene->videoRate, 1);
    scale_ = std::max(scene->videoScale, 1);
    start = std::max(start, 0);
    nextVideoFrame_ = nextAudioFrame_ = static_cast<std::uint32_t>(start);
    lastFrame_ = std::max(scene->length, 0);
    startTime_ = clockStartTime_ = frameTime(start);
    endTime_ = frameTime(lastFrame_);

    // A hand-edited mobrix2.ini may ask for days ahead, which would hold the whole scene's frames in
    // memory: the settings dialog's 30 seconds are the most.
    const double ahead = std::clamp(bufferTime.value(), 0, kMaxBufferTime) / 1000.0;
    videoAhead_ = static_cast<std::uint32_t>(std::max(2.0, std::floor(rate_ * ahead / scale_ + kEpsilon)));
    audioAhead_ =
        static_cast<std::uint32_t>(std::max(2.0, std::floor(std::max(ahead, 1.0) * rate_ / scale_ + kEpsilon)));
    waitForBuffer_ = waitForBuffer;
    {
        std::lock_guard lock(levelMutex_);
        resetMeters();
    }
    if (output_) {
        output_->createPlayer(static_cast<std::uint32_t>(std::max(scene->audioRate, 1)));
        outputCall("Render::MoviePlayer::play", [this] { output_->setVolume(volume); });
    }
    setClock(waitForBuffer ? startTime_ - 1800.0 : startTime_ - 0.333);
    video_->playerFrame.store(0, std::memory_order_release);

    timer_.setInterval(kTimerInterval);
    if (hooks.registerWaitHandle) {
        hooks.registerWaitHandle(timer_.handle(), [this] { onTimer(); });
        timerRegistered_ = true;
    }

    editScene_->playPosition.store(start, std::memory_order_release);
    editScene_->playStartFrame = start;
    editScene_->playMode = static_cast<std::int32_t>(mode);
    editScene_->playing.store(1, std::memory_order_release);
    playing_.store(true, std::memory_order_release);

    if (Event::EventService* events = eventService())
        events->callListeners(events->changePlayStateHandlers, static_cast<int>(mode), true);
    if (hooks.setPlayingCursor) hooks.setPlayingCursor(true);
}

void MoviePlayer::stop(bool keepCursor) {
    if (!isPlaying()) return;
    playing_.store(false, std::memory_order_release);
    editScene_->playing.store(0, std::memory_order_release);

    if (timerRegistered_ && hooks.unregisterWaitHandle) hooks.unregisterWaitHandle(timer_.handle());
    timerRegistered_ = false;
    // The timer no longer reaches the loop: a failed cancel must not leave the rest of the stop undone.
    std::optional<System::Exception::Error> timerFailure;
    try {
        timer_.clear();
    } catch (const System::Exception::Error& error) {
        timerFailure = error;
    }
    // Every edit stops the player first: a device that fails to stop must not fail the edit.
    if (output_) outputCall("Render::MoviePlayer::stop", [this] { output_->stop(); });

    // No callback of this playback may still be on its way when the queues are emptied.
    video_->walkThread().cancel(mode_);
    video_->flush();
    audioWorker_->walkThread().cancel(mode_);
    audioWorker_->flush();
    {
        std::lock_guard lock(frameMutex_);
        frames_.clear();
    }
    {
        std::lock_guard lock(audioMutex_);
        audioQueue_.clear();
    }
    clearLevels();
    if (output_) outputCall("Render::MoviePlayer::stop", [this] { output_->clearBuffer(); });

    if (Event::EventService* events = eventService())
        events->callListeners(events->changePlayStateHandlers, static_cast<int>(mode_), false);

    const std::int32_t position = editScene_->playPosition.load(std::memory_order_acquire);
    if (mode_ == kTaskPlayerEdit) {
        edit_->setCurrentFrame(keepCursor ? editScene_->getCursorFrame() : position);
    } else {
        const std::int32_t frame = keepCursor ? scene_->previewFrame : position;
        if (hooks.showScenePreviewFrame)
            hooks.showScenePreviewFrame(frame);
        else
            scene_->previewFrame = std::clamp(frame, 0, std::max(scene_->length, 0));
    }

    if (hooks.setPlayingCursor) hooks.setPlayingCursor(false);
    if (hooks.setStatus) hooks.setStatus(L"", L"", 0.0);
    if (hooks.autoBackup) hooks.autoBackup();
    if (timerFailure) throw *timerFailure;
}

void MoviePlayer::setVolume(std::int32_t value) {
    value = std::clamp(value, 0, 100);
    volume = value;
    if (output_) outputCall("Render::MoviePlayer::setVolume", [this, value] { output_->setVolume(value); });
}

// ---- The tick ----

void MoviePlayer::onTimer() {
    // The tick runs from the message loop, where an error would end the program: playback ends
    // instead, and the error is shown. Memory running out in a tick is such an error too.
    std::optional<System::Exception::Error> failure;
    try {
        tick();
    } catch (const System::Exception::Error& error) {
        failure = error;
    } catch (const std::bad_alloc&) {
        failure =
            System::Exception::fromHResult("operator new", "Render::MoviePlayer::onTimer", Platform::Os::E_OUTOFMEMORY);
    }
    if (!failure) return;
    System::Log::error("Render::MoviePlayer::onTimer", "playback stopped.\n%s", failure->what());
    Dialog::postException(*failure);
    try {
        stop(false);
    } catch (const System::Exception::Error& again) {
        System::Log::error("Render::MoviePlayer::onTimer", "%s", again.what());
    }
}

void MoviePlayer::tick() {
    requestFrames();
    presentFrames();
    submitAudio();
    if (isPlaying() && clock() > endTime_ + 0.05) {
        editScene_->playPosition.store(lastFrame_, std::memory_order_release);
        stop(true);
        return;
    }
    if (!waitForBuffer_ || !isPlaying()) return;
    // Without a sound output nothing ever starts: buffering ends when the clock does.
    const bool soundless = !output_ || !output_->hasPlayer();
    if ((output_ && output_->started) || (soundless && clock() >= startTime_)) {
        waitForBuffer_ = false;
        if (hooks.setStatus) hooks.setStatus(L"", L"", 0.0);
        return;
    }
    double fill;
    {
        std::lock_guard lock(frameMutex_);
        fill = static_cast<double>(frames_.size()) / videoAhead_;
    }
    if (hooks.setStatus) {
        wchar_t detail[32];
        std::swprintf(detail, 32, L"(%3.1f%%)", fill * 100.0);
        hooks.setStatus(L"バッファリング中", detail, fill);
    }
}

void MoviePlayer::adjustClock() {
    // Only the first start waits for the buffer: after an underrun the clock runs on and the sound
    // resumes when it reaches the moved start time.
    if (clock() < clockStartTime_ && workersIdle()) setClock(clockStartTime_);
}

void MoviePlayer::requestFrames() {
    if (!isPlaying()) return;
    std::lock_guard lock(frameMutex_);
    if (nextVideoFrame_ > static_cast<std::uint32_t>(lastFrame_)) {
        adjustClock();
        return;
    }
    if (frames_.size() >= videoAhead_) adjustClock();
    const std::int64_t n = static_cast<std::int64_t>(videoAhead_) - static_cast<std::int64_t>(frames_.size()) -
                           static_cast<std::int64_t>(video_->walkThread().queuedCount());
    for (std::int64_t i = 0; i < std::min<std::int64_t>(n, kMaxPerTick); ++i) {
        video_->requestRenderingFrame(mode_, sceneId_, static_cast<std::int32_t>(nextVideoFrame_),
                                      [this](std::int32_t frame, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                          onFrameRendered(frame, image);
                                      });
        if (++nextVideoFrame_ > static_cast<std::uint32_t>(lastFrame_)) break;
    }
}

void MoviePlayer::presentFrames() {
    Event::EventService* events = eventService();
    for (std::size_t pass = 0; pass < kMaxPerTick && isPlaying(); ++pass) {
        std::int32_t f;
        double due;
        {
            std::lock_guard lock(frameMutex_);
            if (frames_.empty()) return;
            f = frames_.front().frame;
            due = frameTime(f);
            const double c = clock();
            if (due <= c && c > frameTime(f + 1.0) && frames_.size() >= 2) {
                // Late, and a later frame is waiting: skip it to keep pace with the clock.
                editScene_->playPosition.store(f, std::memory_order_release);
                frames_.pop_front();
                continue;
            }
            if (due > c + kSpinWindow) return;
        }
        // Only this thread removes entries, so the front stays while the frame lock is let go for the
        // spin (the object thread may append meanwhile).
        // Due within 16 ms of the clock, so the target is a counter value near now.
        const double target = clockBase_.load(std::memory_order_acquire) + std::ceil(due * frequency_);
        counter_->spinUntil(static_cast<std::int64_t>(std::clamp(target, -9.2e18, 9.2e18)));

        // The frame leaves the queue before the listeners see it and they run without the frame lock, so
        // that a listener may stop or restart playback (which empties the queue and waits for the workers
        // that take the lock); frames still reach them in queue order.
        std::unique_ptr<Media::PreviewImage> image;
        {
            std::lock_guard lock(frameMutex_);
            if (frames_.empty()) return;
            editScene_->playPosition.store(f, std::memory_order_release);
            image = std::move(frames_.front().image);
            frames_.pop_front();
        }
        presenting_ = image.get();
        struct Clear {
            const Media::PreviewImage*& p;
            ~Clear() { p = nullptr; }
        } clear{presenting_};
        if (events) events->callListeners(events->renderVideoHandlers, static_cast<int>(mode_), f);
    }
}

void MoviePlayer::onFrameRendered(std::int32_t frame, Media::RenderBuffer& buffer) {
    if (!isPlaying()) return;
    {
        std::lock_guard lock(frameMutex_);
        const double k = std::trunc(rate_ * clock() / scale_ + kEpsilon);
        const auto clockFrame = static_cast<std::int32_t>(std::clamp(k, -2147483648.0, 2147483647.0));
        video_->playerFrame.store(clockFrame, std::memory_order_release);
        if (static_cast<std::int64_t>(frame) + 1 < clockFrame && !frames_.empty()) return;
    }
    // The read-back runs outside the lock so that presentation on the main thread never waits for it.
    auto image = std::make_unique<Media::PreviewImage>();
    image->copyFromRenderBuffer(buffer);
    std::lock_guard lock(frameMutex_);
    if (!isPlaying()) return;
    frames_.push_back(FrameEntry{frame, std::move(image)});
}

// ---- Audio ----

void MoviePlayer::submitAudio() {
    if (!isPlaying()) return;
    requestAudio();
    if (!output_) return;
    if (!output_->started && output_->hasPlayer() && clock() >= startTime_ &&
        !outputCall("Render::MoviePlayer::submitAudio", [this] { output_->play(); }))
        return;
    std::lock_guard lock(audioMutex_);
    while (!audioQueue_.empty()) {
        if (!output_->hasPlayer()) break;
        output_->freeFinished();
        if (output_->submitted.size() >= kMaxOutputBuffers || output_->queuedBytes >= kMaxOutputBytes) break;
        System::AlignedBuffer block = std::move(audioQueue_.front().buffer);
        audioQueue_.pop_front();
        if (!outputCall("Render::MoviePlayer::submitAudio",
                        [this, &block] { output_->submitBuffer(std::move(block)); }))
            break;
    }
}

bool MoviePlayer::outputCall(const char* place, const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const System::Exception::Error& error) {
        System::Log::warn(place, "audio output failed, playback goes on without sound. %s", error.what());
        output_->abandon();
        return false;
    }
}

void MoviePlayer::requestAudio() {
    if (!isPlaying()) return;
    if (output_ && output_->started && output_->freeFinished() == 0) {
        // The sound ran dry: start again one second ahead of the clock, from the frame it will show then.
        if (outputCall("Render::MoviePlayer::requestAudio", [this] { output_->stop(); }))
            outputCall("Render::MoviePlayer::requestAudio", [this] { output_->clearBuffer(); });
        audioWorker_->walkThread().cancel(mode_);
        audioWorker_->flush();
        std::lock_guard lock(audioMutex_);
        audioQueue_.clear();
        startTime_ = clock() + 1.0;
        nextAudioFrame_ = static_cast<std::uint32_t>(std::max(0.0, std::floor(rate_ * startTime_ / scale_ + kEpsilon)));
        clearLevels();
    }
    std::lock_guard lock(audioMutex_);
    if (nextAudioFrame_ > static_cast<std::uint32_t>(lastFrame_)) return;
    const std::int64_t n = static_cast<std::int64_t>(audioAhead_) - static_cast<std::int64_t>(audioQueue_.size()) -
                           static_cast<std::int64_t>(audioWorker_->walkThread().queuedCount());
    for (std::int64_t i = 0; i < std::min<std::int64_t>(n, kMaxPerTick); ++i) {
        audioWorker_->requestRenderingAudio(
            mode_, sceneId_, static_cast<std::int32_t>(nextAudioFrame_),
            [this](std::int32_t frame, Media::AudioBuffer& block) { onAudioRendered(frame, block); });
        if (++nextAudioFrame_ > static_cast<std::uint32_t>(lastFrame_)) break;
    }
}

void MoviePlayer::onAudioRendered(std::int32_t frame, Media::AudioBuffer& buffer) {
    if (!isPlaying()) return;
    computeLevels(frame, buffer);
    AudioEntry entry;
    entry.frame = frame;
    // The block is whole 32-byte units, zero past the samples, so vector code may run to its end; its
    // size is exactly the frame's samples, since the output plays every byte of that. A frame too long
    // for one output block (a very low frame rate) is left silent rather than written past a wrapped size.
    const std::uint64_t bytes = std::uint64_t(buffer.samples) * 8;
    const std::uint64_t blockBytes = (bytes + 31) / 32 * 32;
    if (blockBytes > UINT32_MAX) {
        System::Log::error("Render::MoviePlayer::onAudioRendered",
                           "frame sound skipped: %u samples are too many for one block. frame=%d", buffer.samples,
                           frame);
        return;
    }
    entry.buffer.allocMemory(static_cast<std::uint32_t>(blockBytes));
    std::fill(entry.buffer.data() + bytes, entry.buffer.data() + blockBytes, std::uint8_t{0});
    entry.buffer.allocMemory(static_cast<std::uint32_t>(bytes));  // keeps the block, sets the played size
    float* out = reinterpret_cast<float*>(entry.buffer.data());
    const float* left = buffer.getChannel(0);
    const float* right = buffer.getChannel(1);
    for (std::uint32_t i = 0; i < buffer.samples; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    std::lock_guard lock(audioMutex_);
    if (!isPlaying()) return;
    audioQueue_.push_back(std::move(entry));
}

// ---- Level meters ----

void MoviePlayer::resetMeters() {
    const double fps = static_cast<double>(rate_) / scale_;
    const auto holdLength = static_cast<std::int32_t>(std::floor(3.0 * fps + kEpsilon));
    // 60 dB a second; a frame that lasts longer than a second lets the shown peak fall all the way.
    const double wholeFps = std::floor(fps + kEpsilon);
    const float decay = wholeFps >= 1.0 ? static_cast<float>(60.0 / wholeFps) : std::numeric_limits<float>::infinity();
    const auto rmsLength = static_cast<std::int32_t>(std::max(1.0, std::floor(0.4 * fps + kEpsilon)));
    for (int c = 0; c < 2; ++c) {
        peaks_[c].held = peaks_[c].shown = kSilence;
        peaks_[c].holdFrame = 0;
        peaks_[c].holdLength = holdLength < 2 ? 1 : holdLength;
        peaks_[c].decay = decay;
        rms_[c].index = 0;
        rms_[c].length = rmsLength;
        rms_[c].ring.assign(static_cast<std::size_t>(rmsLength), 0.0f);
    }
}

void MoviePlayer::computeLevels(std::int32_t frame, const Media::AudioBuffer& buffer) {
    if (mode_ == kTaskPlayerEdit && visibleLevelMeter == 0) return;
    if (mode_ == kTaskPlayerScene && visibleLevelMeterScene == 0) return;
    double peak[2] = {0.0, 0.0};
    double rms[2] = {0.0, 0.0};
    for (std::uint32_t c = 0; c < 2; ++c) {
        const float* samples = buffer.getChannel(c);
        double sum = 0.0;
        for (std::uint32_t i = 0; i < buffer.samples; ++i) {
            // Both half-waves count: a signal below zero is as loud as its mirror image.
            peak[c] = std::max(peak[c], static_cast<double>(std::fabs(samples[i])));
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        rms[c] = sum > 0.0 ? std::sqrt(sum / buffer.samples) : 0.0;
    }

    std::lock_guard lock(levelMutex_);
    LevelRecord record;
    record.frame = frame;
    ChannelLevels* levels[2] = {&record.left, &record.right};
    for (int c = 0; c < 2; ++c) {
        PeakMeter& p = peaks_[c];
        p.shown = std::max(p.shown - p.decay, toDecibels(peak[c]));
        if (p.holdFrame < frame - p.holdLength || p.shown > p.held) {
            p.holdFrame = frame;
            p.held = p.shown;
        }
        RmsMeter& r = rms_[c];
        r.ring[static_cast<std::size_t>(r.index)] = static_cast<float>(rms[c] * rms[c]);
        r.index = (r.index + 1) % r.length;
        double sum = 0.0;
        for (float v : r.ring) sum += v;
        levels[c]->peak = p.shown;
        levels[c]->rms = sum <= 0.0 ? kSilence : toDecibels(std::sqrt(sum / r.length));
        levels[c]->held = p.held;
        levels[c]->fourth = kSilence;
    }
    levels_.push_back(record);
}

void MoviePlayer::clearLevels() {
    std::lock_guard lock(levelMutex_);
    levels_.clear();
    currentLevels_ = LevelRecord{};
    for (int c = 0; c < 2; ++c) {
        peaks_[c].held = peaks_[c].shown = kSilence;
        peaks_[c].holdFrame = 0;
        rms_[c].index = 0;
        // The ring is emptied too, so that no sound from before enters the next levels.
        std::fill(rms_[c].ring.begin(), rms_[c].ring.end(), 0.0f);
    }
}

MoviePlayer::LevelRecord MoviePlayer::getLevelMeter() {
    const std::shared_ptr<Edit::Scene>& scene = editScene_ ? editScene_ : edit_->currentScene;
    const std::int32_t position = scene ? scene->playPosition.load(std::memory_order_acquire) : 0;
    std::lock_guard lock(levelMutex_);
    while (!levels_.empty() && levels_.front().frame <= position) {
        currentLevels_ = levels_.front();
        levels_.pop_front();
    }
    return currentLevels_;
}

}  // namespace Render
