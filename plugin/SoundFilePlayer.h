#pragma once
// Plugin::SoundFilePlayer: plays a sound file once, in the background, through the audio layer (the
// sound at the end of an export). play opens the file with the WAV reader, so a file that is no sound is
// reported to the caller; its samples are read, a second at a time, and played on a thread of its own,
// silent without a sound card. A new play, and the destructor, stop the sound still playing.
//
// Threads: play, wait and the destructor from one thread at a time.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Platform::Audio {
class OutputDevice;
}

namespace Plugin {

class SoundFilePlayer {
public:
    using DeviceFactory = std::function<std::unique_ptr<Platform::Audio::OutputDevice>()>;

    SoundFilePlayer();
    // Over the devices that factory makes (tests hand in the null device).
    explicit SoundFilePlayer(DeviceFactory factory);
    ~SoundFilePlayer();
    SoundFilePlayer(const SoundFilePlayer&) = delete;
    SoundFilePlayer& operator=(const SoundFilePlayer&) = delete;

    // False when the file cannot be read as sound.
    bool play(const std::wstring& path);
    // Returns when the sound has played to its end or was stopped.
    void wait();

private:
    void stop();

    DeviceFactory factory_;
    std::thread thread_;
    std::atomic<bool> cancel_{false};
};

}  // namespace Plugin
