#include "plugin/SoundFilePlayer.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "plugin/WaveFileReader.h"

namespace Plugin {

namespace {

// Sample blocks handed to the stream ahead of the one playing: enough to bridge a late wake-up, few enough
// that a long file is never held whole.
constexpr std::uint32_t kBlocksAhead = 3;

// The file opened for its sound, or empty when it holds none that can be played. Only the header is read.
std::shared_ptr<InputFile> openSound(WaveFileReader& reader, const std::wstring& path) {
    std::shared_ptr<InputFile> file;
    try {
        file = reader.open(path, 0);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!file || !file->hasAudio() || file->sampleRate == 0 || file->audioSampleCount <= 0) return nullptr;
    return file;
}

// Block `block` (one second) of the file as interleaved float stereo, `frames` long; a block that cannot
// be read is silence.
std::vector<float> readBlock(InputFile& file, std::uint32_t block, std::size_t frames) {
    std::vector<float> samples(frames * 2, 0.0f);
    std::shared_ptr<Media::AudioBlockBuffer> b;
    try {
        b = file.readAudio(block);
    } catch (const std::exception&) {
        b = nullptr;
    }
    if (!b) return samples;
    const std::size_t have = std::min<std::size_t>(frames, b->samples);
    const float* left = b->getChannel(0);
    const float* right = b->getChannel(1);
    for (std::size_t i = 0; i < have; ++i) {
        samples[i * 2] = left[i];
        samples[i * 2 + 1] = right[i];
    }
    return samples;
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
    // The caller learns at once whether the file is a sound; its samples are read on the playing thread, a
    // second at a time, so that a long file neither stalls the caller nor is held in memory whole.
    auto reader = std::make_shared<WaveFileReader>();
    std::shared_ptr<InputFile> file = openSound(*reader, path);
    if (!file) return false;
    thread_ = std::thread([this, reader, file] {
        std::unique_ptr<Platform::Audio::OutputDevice> device = factory_ ? factory_() : nullptr;
        if (!device) return;
        const std::uint32_t rate = file->sampleRate;
        int code = 0;
        std::unique_ptr<Platform::Audio::OutputStream> stream = device->openStream(rate, code);
        if (!stream) return;
        // The stream reads a block's memory until it has played it: blocks stay here until then.
        std::deque<std::vector<float>> submitted;
        const auto total = static_cast<std::size_t>(file->audioSampleCount);
        bool started = false;
        for (std::size_t done = 0, block = 0; done < total && !cancel_.load(); ++block) {
            const std::size_t n = std::min<std::size_t>(total - done, rate);
            submitted.push_back(readBlock(*file, static_cast<std::uint32_t>(block), n));
            if (stream->submit(submitted.back().data(), static_cast<std::uint32_t>(n)) != 0) break;
            done += n;
            if (!started) {
                if (stream->start() != 0) break;
                started = true;
            }
            while (!cancel_.load() && stream->queuedCount() >= kBlocksAhead)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (submitted.size() > stream->queuedCount()) submitted.pop_front();
        }
        while (started && !cancel_.load() && stream->queuedCount() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stream->stop();
        stream->flush();
    });
    return true;
}

}  // namespace Plugin
