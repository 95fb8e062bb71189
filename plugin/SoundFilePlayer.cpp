#include "plugin/SoundFilePlayer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "plugin/WaveFileReader.h"

namespace Plugin {

namespace {

// The whole file as interleaved float stereo at its own rate.
bool decode(const std::wstring& path, std::vector<float>& samples, std::uint32_t& rate) {
    WaveFileReader reader;
    std::shared_ptr<InputFile> file;
    try {
        file = reader.open(path, 0);
    } catch (const std::exception&) {
        return false;
    }
    if (!file || !file->hasAudio() || file->sampleRate == 0 || file->audioSampleCount <= 0) return false;
    rate = file->sampleRate;
    const auto total = static_cast<std::size_t>(file->audioSampleCount);
    samples.assign(total * 2, 0.0f);
    for (std::size_t done = 0, block = 0; done < total; ++block) {
        const std::shared_ptr<Media::AudioBlockBuffer> b = file->readAudio(static_cast<std::uint32_t>(block));
        const std::size_t n = std::min<std::size_t>(total - done, rate);
        if (b) {
            const std::size_t have = std::min<std::size_t>(n, b->samples);
            const float* left = b->getChannel(0);
            const float* right = b->getChannel(1);
            for (std::size_t i = 0; i < have; ++i) {
                samples[(done + i) * 2] = left[i];
                samples[(done + i) * 2 + 1] = right[i];
            }
        }
        done += n;
    }
    return true;
}

}  // namespace

SoundFilePlayer::SoundFilePlayer() : SoundFilePlayer(&Platform::Audio::openDefaultDevice) {}

SoundFilePlayer::SoundFilePlayer(DeviceFactory factory) : factory_(std::move(factory)) {}

SoundFilePlayer::~SoundFilePlayer() { stop(); }

void SoundFilePlayer::stop() {
    cancel_.store(true);
    if (thread_.joinable()) thread_.join();
    cancel_.store(false);
}

void SoundFilePlayer::wait() {
    if (thread_.joinable()) thread_.join();
}

bool SoundFilePlayer::play(const std::wstring& path) {
    stop();
    std::vector<float> samples;
    std::uint32_t rate = 0;
    if (!decode(path, samples, rate)) return false;
    thread_ = std::thread([this, samples = std::move(samples), rate] {
        std::unique_ptr<Platform::Audio::OutputDevice> device = factory_ ? factory_() : nullptr;
        if (!device) return;
        int code = 0;
        std::unique_ptr<Platform::Audio::OutputStream> stream = device->openStream(rate, code);
        if (!stream) return;
        if (stream->submit(samples.data(), static_cast<std::uint32_t>(samples.size() / 2)) != 0) return;
        if (stream->start() != 0) return;
        while (!cancel_.load() && stream->queuedCount() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stream->stop();
        stream->flush();
    });
    return true;
}

}  // namespace Plugin
