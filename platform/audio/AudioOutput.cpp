#include "platform/audio/AudioOutput.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

namespace Platform::Audio {

namespace {

// The backend's library state is process-wide and its start, end and stream calls are not safe from two
// threads at once, while devices come and go on several (the player's, the export's finishing sound).
// One lock serialises them; the first device alive starts the library and the last one gone ends it.
std::mutex& backendMutex() {
    static std::mutex mutex;
    return mutex;
}
BackendHooks& backendHooks() {  // guarded by backendMutex
    static BackendHooks hooks;
    return hooks;
}
int backendUsers = 0;  // guarded by backendMutex

// A share of the started library; false when it cannot be started.
bool acquireBackend() {
    std::lock_guard<std::mutex> lock(backendMutex());
    if (backendUsers == 0) {
        const BackendHooks& hooks = backendHooks();
        const bool started = hooks.initialize ? hooks.initialize() : Pa_Initialize() == paNoError;
        if (!started) return false;
    }
    ++backendUsers;
    return true;
}

void releaseBackend() {
    std::lock_guard<std::mutex> lock(backendMutex());
    if (backendUsers == 0 || --backendUsers != 0) return;
    const BackendHooks& hooks = backendHooks();
    if (hooks.terminate)
        hooks.terminate();
    else
        Pa_Terminate();
}

bool hasDefaultOutput() {
    std::lock_guard<std::mutex> lock(backendMutex());
    const BackendHooks& hooks = backendHooks();
    return hooks.hasDefaultOutput ? hooks.hasDefaultOutput() : Pa_GetDefaultOutputDevice() != paNoDevice;
}

// The submitted blocks in play order, shared by the caller's thread and the backend's playing thread.
class BlockQueue {
public:
    void push(const float* data, std::uint32_t frames) {
        // An empty block is queued too: the caller counts on one entry per submitted block to know which
        // of its blocks have played.
        std::lock_guard<std::mutex> lock(mutex_);
        blocks_.push_back(Block{data, frames, 0});
    }
    std::uint32_t size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::uint32_t>(blocks_.size());
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        blocks_.clear();
    }
    void setVolume(float v) { volume_.store(std::clamp(v, 0.0f, 1.0f), std::memory_order_relaxed); }
    float volume() const { return volume_.load(std::memory_order_relaxed); }

    // Writes frames × 2 samples to out (null: only advances), silence where the queue runs dry. Returns
    // the frames taken from blocks.
    std::uint64_t pull(float* out, std::uint64_t frames) {
        std::lock_guard<std::mutex> lock(mutex_);
        const float v = volume();
        std::uint64_t done = 0;
        for (;;) {
            // A block played to its end leaves the queue, an empty one as soon as playback reaches it.
            while (!blocks_.empty() && blocks_.front().position == blocks_.front().frames) blocks_.pop_front();
            if (done == frames || blocks_.empty()) break;
            Block& b = blocks_.front();
            const std::uint64_t n = std::min<std::uint64_t>(frames - done, b.frames - b.position);
            if (out) {
                const float* src = b.data + static_cast<std::size_t>(b.position) * 2;
                for (std::uint64_t i = 0; i < n * 2; ++i) out[done * 2 + i] = src[i] * v;
            }
            b.position += static_cast<std::uint32_t>(n);
            done += n;
        }
        if (out) std::fill(out + done * 2, out + frames * 2, 0.0f);
        return done;
    }

private:
    struct Block {
        const float* data;
        std::uint32_t frames;
        std::uint32_t position;
    };
    std::mutex mutex_;
    std::deque<Block> blocks_;
    std::atomic<float> volume_{1.0f};
};

// ---- PortAudio ----

class PaStreamOutput : public OutputStream {
public:
    ~PaStreamOutput() override { close(); }

    int open(std::uint32_t rate) {
        PaStream* stream = nullptr;
        PaError e;
        {
            std::lock_guard<std::mutex> lock(backendMutex());
            e = Pa_OpenDefaultStream(&stream, 0, 2, paFloat32, rate, paFramesPerBufferUnspecified, &callback, this);
        }
        if (e != paNoError) return e == paInvalidSampleRate ? kErrorRate : kErrorDevice;
        stream_ = stream;
        rate_ = rate;
        return 0;
    }

    int start() override {
        if (!stream_) return kErrorState;
        if (Pa_IsStreamActive(stream_) == 1) return 0;
        return Pa_StartStream(stream_) == paNoError ? 0 : kErrorInternal;
    }
    int stop() override {
        if (!stream_) return kErrorState;
        if (Pa_IsStreamStopped(stream_) == 1) return 0;
        return Pa_StopStream(stream_) == paNoError ? 0 : kErrorInternal;
    }
    int submit(const float* interleaved, std::uint32_t frames) override {
        if (!stream_) return kErrorState;
        queue_.push(interleaved, frames);
        return 0;
    }
    std::uint32_t queuedCount() override { return queue_.size(); }
    int setVolume(float volume) override {
        queue_.setVolume(volume);
        return 0;
    }
    int flush() override {
        queue_.clear();
        return 0;
    }
    int setSampleRate(std::uint32_t rate) override {
        if (rate == rate_ && stream_) return 0;
        // A stream's rate is fixed when it opens: reopen it, keeping the queue and the running state.
        const bool running = stream_ && Pa_IsStreamActive(stream_) == 1;
        const std::uint32_t old = rate_;
        close();
        int e = open(rate);
        if (e != 0) {
            if (open(old) != 0) return kErrorState;
        }
        if (running && stream_) {
            const int s = start();
            if (e == 0) e = s;
        }
        return e;
    }
    std::uint32_t sampleRate() const override { return rate_; }

private:
    static int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self) {
        static_cast<PaStreamOutput*>(self)->queue_.pull(static_cast<float*>(output), frames);
        return paContinue;
    }
    void close() {
        if (!stream_) return;
        std::lock_guard<std::mutex> lock(backendMutex());
        Pa_AbortStream(stream_);
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }

    PaStream* stream_ = nullptr;
    std::uint32_t rate_ = 0;
    BlockQueue queue_;
};

class PaDevice : public OutputDevice {
public:
    // Made only with a share of the started backend, which it gives back.
    ~PaDevice() override { releaseBackend(); }
    std::unique_ptr<OutputStream> openStream(std::uint32_t rate, int& code) override {
        auto stream = std::make_unique<PaStreamOutput>();
        code = stream->open(rate);
        if (code != 0) return nullptr;
        return stream;
    }
    bool isNull() const override { return false; }
};

}  // namespace

std::string errorText(int code) {
    switch (code) {
        case 0:
            return "no error";
        case kErrorDevice:
            return "the sound device could not be opened";
        case kErrorRate:
            return "the sample rate is not supported";
        case kErrorState:
            return "the stream is closed";
        case kErrorInternal:
            return "the sound backend refused the call";
        default:
            return "unknown error";
    }
}

// ---- The null device ----

class NullDevice::Stream : public OutputStream {
public:
    Stream(NullDevice* device, std::uint32_t rate) : device_(device), rate_(rate) {}
    ~Stream() override {
        if (device_ && device_->last_ == this) device_->last_ = nullptr;
    }

    int start() override {
        if (device_ && device_->options_.failStart) return kErrorInternal;
        if (!started_) lastTick_ = std::chrono::steady_clock::now();
        started_ = true;
        return 0;
    }
    int stop() override {
        if (device_ && device_->options_.failStop) return kErrorInternal;
        advanceClock();
        started_ = false;
        return 0;
    }
    int submit(const float* interleaved, std::uint32_t frames) override {
        queue_.push(interleaved, frames);
        return 0;
    }
    std::uint32_t queuedCount() override {
        advanceClock();
        return queue_.size();
    }
    int setVolume(float volume) override {
        queue_.setVolume(volume);
        if (device_) device_->volume_ = queue_.volume();
        return 0;
    }
    int flush() override {
        queue_.clear();
        return 0;
    }
    int setSampleRate(std::uint32_t rate) override {
        if (device_ && device_->options_.rejectRate != 0 && rate == device_->options_.rejectRate) return kErrorRate;
        advanceClock();
        rate_ = rate;
        return 0;
    }
    std::uint32_t sampleRate() const override { return rate_; }

    void play(std::uint64_t frames) {
        const std::uint64_t n = queue_.pull(nullptr, frames);
        if (device_) device_->played_ += n;
    }

private:
    void advanceClock() {
        if (!started_ || !device_ || !device_->options_.clockPlayback) return;
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastTick_);
        if (elapsed.count() <= 0 || rate_ == 0) return;
        // In whole seconds and the rest, so that long pauses between queries at high rates cannot overflow.
        constexpr std::uint64_t kSecond = 1'000'000'000u;
        const auto ns = static_cast<std::uint64_t>(elapsed.count());
        const std::uint64_t frames = ns / kSecond * rate_ + ns % kSecond * rate_ / kSecond;
        if (frames == 0) return;
        // The clock moves on by the whole frames played only: the part of a frame left over plays with
        // the next ones, or frequent queries would slow playback below real time.
        const std::uint64_t advance = frames / rate_ * kSecond + frames % rate_ * kSecond / rate_;
        lastTick_ += std::chrono::nanoseconds(static_cast<std::int64_t>(advance));
        play(frames);
    }

    NullDevice* device_;
    std::uint32_t rate_;
    bool started_ = false;
    std::chrono::steady_clock::time_point lastTick_{};
    BlockQueue queue_;
};

NullDevice::NullDevice(NullDeviceOptions options) : options_(options) {}

NullDevice::~NullDevice() = default;

std::unique_ptr<OutputStream> NullDevice::openStream(std::uint32_t rate, int& code) {
    if (options_.failOpen) {
        code = kErrorDevice;
        return nullptr;
    }
    code = 0;
    ++opened_;
    auto stream = std::make_unique<Stream>(this, rate);
    last_ = stream.get();
    return stream;
}

void NullDevice::play(std::uint64_t frames) {
    if (last_) last_->play(frames);
}

std::unique_ptr<OutputDevice> openDefaultDevice() {
    if (!acquireBackend()) return std::make_unique<NullDevice>();
    if (!hasDefaultOutput()) {
        releaseBackend();
        return std::make_unique<NullDevice>();
    }
    try {
        return std::make_unique<PaDevice>();
    } catch (...) {
        releaseBackend();
        throw;
    }
}

void setBackendHooks(BackendHooks hooks) {
    std::lock_guard<std::mutex> lock(backendMutex());
    backendHooks() = std::move(hooks);
}

}  // namespace Platform::Audio
