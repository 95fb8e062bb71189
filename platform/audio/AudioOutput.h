#pragma once
// The sound output of the program: one device, and on it a stream of interleaved 32-bit float stereo at
// a chosen rate that plays a queue of submitted blocks in submission order.
//
// The caller owns the sample memory of every block it submits and keeps it alive until the stream reports
// the block as played (queuedCount dropped below the block's place in the queue) or flush returns; the
// stream only reads it.
//
// Every operation returns 0 or a negative error code (errorText gives its text). openDefaultDevice never
// fails: without a usable sound card it hands out the null device, which accepts everything and plays
// blocks away by the clock while started, so the player works (silently) the same way.
//
// Threads: one thread uses a device and its streams at a time, and devices may be made and dropped on
// different threads at once; the backend plays on a thread of its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform::Audio {

inline constexpr int kErrorDevice = -1;    // the device could not be opened or is gone
inline constexpr int kErrorRate = -2;      // the rate is not supported
inline constexpr int kErrorState = -3;     // the stream was closed after an earlier failure
inline constexpr int kErrorInternal = -4;  // the backend refused the call

std::string errorText(int code);

class OutputStream {
public:
    virtual ~OutputStream() = default;

    virtual int start() = 0;
    // Playback pauses; the queue stays.
    virtual int stop() = 0;
    // Appends a block of frames × 2 floats; an empty block counts in queuedCount until playback reaches it.
    virtual int submit(const float* interleaved, std::uint32_t frames) = 0;
    // Blocks not yet played to their end (the one playing included).
    virtual std::uint32_t queuedCount() = 0;
    // 0 .. 1 applied to every sample.
    virtual int setVolume(float volume) = 0;
    // Drops every queued block; none of their memory is read after this returns.
    virtual int flush() = 0;
    // Plays the following blocks at another rate. On failure the stream stays usable at its old rate.
    virtual int setSampleRate(std::uint32_t rate) = 0;
    virtual std::uint32_t sampleRate() const = 0;
};

class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    // A stopped stream with an empty queue, or null with code set.
    virtual std::unique_ptr<OutputStream> openStream(std::uint32_t rate, int& code) = 0;
    virtual bool isNull() const = 0;
};

// What the null device does, for tests of the callers' failure paths.
struct NullDeviceOptions {
    bool failOpen = false;         // openStream fails with kErrorDevice
    std::uint32_t rejectRate = 0;  // setSampleRate to this rate fails with kErrorRate
    bool clockPlayback = true;     // false: blocks play only through NullDevice::play
    bool failStart = false;        // a stream's start fails with kErrorInternal, as a refusing backend's does
    bool failStop = false;         // a stream's stop fails with kErrorInternal
};

class NullDevice : public OutputDevice {
public:
    explicit NullDevice(NullDeviceOptions options = {});
    ~NullDevice() override;
    std::unique_ptr<OutputStream> openStream(std::uint32_t rate, int& code) override;
    bool isNull() const override { return true; }

    // Plays frames of the last opened stream, as the card would while the stream runs (tests).
    void play(std::uint64_t frames);
    // Frames played by all its streams so far, and the volume a stream was last given (tests).
    std::uint64_t playedFrames() const { return played_; }
    float volume() const { return volume_; }
    std::uint32_t openedStreams() const { return opened_; }

    class Stream;

private:
    NullDeviceOptions options_;
    Stream* last_ = nullptr;
    std::uint64_t played_ = 0;
    float volume_ = 1.0f;
    std::uint32_t opened_ = 0;
    friend class Stream;
};

// The system's default output through PortAudio, or the null device when there is none. Callable from any
// thread: the backend is started by the first device alive and ended when the last one goes, under one
// process-wide lock that also covers opening and closing streams.
std::unique_ptr<OutputDevice> openDefaultDevice();

// The backend's library calls, replaceable so that tests can watch how they are made; an empty function
// stands for the library's own call. Set while no device is alive.
struct BackendHooks {
    std::function<bool()> initialize;  // true when the library started
    std::function<void()> terminate;
    std::function<bool()> hasDefaultOutput;
};
void setBackendHooks(BackendHooks hooks);

}  // namespace Platform::Audio
