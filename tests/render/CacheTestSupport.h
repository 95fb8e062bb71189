#pragma once
// A media file whose audio is a ramp (sample n of the source is n, channel 1 is −n) and whose frames are
// 2 × 2 images filled with the frame number, installed as the caches' only file "ramp.wav" while the
// fixture lives. Blocks from `blocks` on cannot be read. A mono file's blocks hold the ramp alone.

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <string>

#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "render/CacheHooks.h"

namespace CacheTest {

class RampFile : public Cache::MediaFile {
public:
    RampFile(std::uint32_t rate, std::uint32_t blocks) : blocks_(blocks) {
        sampleRate = rate;
        audioSampleCount = std::int64_t(rate) * blocks;
    }
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override {
        ++videoReads;
        if (frame < 0 || frame >= 100) return nullptr;
        auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 2, 2);
        std::memset(image->data(), frame, image->pitch * image->height);
        return image;
    }
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t block) override {
        ++audioReads;
        if (gate.valid()) gate.wait();
        if (block >= blocks_) return nullptr;
        auto buffer = std::make_shared<Media::AudioBlockBuffer>();
        buffer->allocate(sampleRate, channels);
        for (std::uint32_t i = 0; i < sampleRate; ++i) {
            const float n = float(std::uint64_t(block) * sampleRate + i);
            buffer->getChannel(0)[i] = n;
            if (channels == 2) buffer->getChannel(1)[i] = -n;
        }
        return buffer;
    }
    std::int32_t timeToFrame(double seconds) override { return std::int32_t(seconds * 10.0); }

    // When set, audio reads wait for it (set before the file is used).
    std::shared_future<void> gate;
    // 2, or 1 for mono blocks (set before the file is used).
    std::uint32_t channels = 2;
    std::atomic<int> videoReads{0};
    std::atomic<int> audioReads{0};

private:
    std::uint32_t blocks_;
};

struct RampFixture {
    explicit RampFixture(std::uint32_t rate = 8, std::uint32_t blocks = 3)
        : file(std::make_shared<RampFile>(rate, blocks)) {
        Cache::CacheHooks::instance().setOpenFile([f = file](const std::wstring& name, std::uint32_t) {
            // The file and each of its tracks.
            const bool ramp =
                name == L"ramp.wav" || (name.size() == 10 && name[0] == L':' && name.substr(2) == L"ramp.wav");
            return ramp ? std::shared_ptr<Cache::MediaFile>(f) : nullptr;
        });
    }
    ~RampFixture() { Cache::CacheHooks::instance().reset(); }
    std::shared_ptr<RampFile> file;
};

}  // namespace CacheTest
