#pragma once
// Media::XAudio2Service: the player's sound. It owns the output device, one float32 stereo stream at the
// played scene's sample rate and the blocks submitted to it, oldest first, which it frees once the
// stream has played them. Nothing is opened until the player first plays; a device or stream that cannot
// be set up is logged and playback goes on without sound (every later call then does nothing, and the
// next createPlayer tries again).
//
// Threads: the UI thread only (the player's timer, play and stop of the player, the volume controls).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "system/AlignedBuffer.h"

namespace Platform::Audio {
class OutputDevice;
class OutputStream;
}  // namespace Platform::Audio

namespace Media {

class XAudio2Service {
public:
    using DeviceFactory = std::function<std::unique_ptr<Platform::Audio::OutputDevice>()>;

    // Over the system's default output (the null device without a sound card).
    XAudio2Service();
    // Over the devices that factory makes (tests hand in the null device); factory may return null.
    explicit XAudio2Service(DeviceFactory factory);
    ~XAudio2Service();
    XAudio2Service(const XAudio2Service&) = delete;
    XAudio2Service& operator=(const XAudio2Service&) = delete;

    // Opens the device and the stream if needed and sets the stream's rate. Never throws.
    void createPlayer(std::uint32_t sampleRate);
    void play();
    // Takes the block (interleaved stereo float) and queues it.
    void submitBuffer(System::AlignedBuffer block);
    // Frees the blocks that were played; the number the stream still has queued.
    std::uint32_t freeFinished();
    void stop();
    // Percent, clamped to 0 .. 100.
    void setVolume(std::int32_t volume);
    void clearBuffer();
    // stop, clearBuffer and close the stream (the device stays).
    void release();
    // Closes the stream and drops its blocks without calling it again (after it failed); never throws.
    // The next createPlayer opens a new one.
    void abandon();

    bool hasPlayer() const { return stream_ != nullptr; }
    std::uint32_t sampleRate() const { return sampleRate_; }

    std::deque<System::AlignedBuffer> submitted;
    std::uint32_t queuedBytes = 0;
    std::uint8_t started = 0;

private:
    void initialize();

    DeviceFactory factory_;
    std::unique_ptr<Platform::Audio::OutputDevice> device_;
    std::unique_ptr<Platform::Audio::OutputStream> stream_;
    std::uint32_t sampleRate_ = 0;
};

}  // namespace Media
