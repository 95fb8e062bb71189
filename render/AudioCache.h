#pragma once
// Cache::AudioCache: one-second audio blocks of files (at the file's own rate) and of scenes used as media,
// keyed by {name, block}, and reads of any span of them at another rate, speed, offset or backwards.
//
// A read maps the destination position to a source block, sample and fractional remainder (mapPosition),
// then copies (equal rates), interpolates linearly (up) or averages areas (down). A block that cannot be
// had ends the read: the samples before it stay, the rest is silence.
//
// Threads: requestAudio on the audio walk thread, readAudio on the audio object thread and from scripts,
// getBlock on the waveform worker, clearSceneAudio on the audio walk and main threads.

#include <cstdint>
#include <memory>
#include <string>

#include "render/CacheKey.h"
#include "render/PreLoadCache.h"
#include "system/Config.h"

namespace Media {
class AudioBuffer;
class AudioBlockBuffer;
}  // namespace Media

namespace Cache {

class AudioCache {
public:
    using Store = System::PreLoadCache<AudioCacheKey, Media::AudioBlockBuffer, CacheKeyHash>;

    struct Range {
        std::uint64_t position = 0;  // first destination sample
        std::uint32_t rate = 0;      // destination rate
    };

    struct Position {
        std::int64_t block = 0;
        std::uint32_t sample = 0;     // in the block
        std::uint64_t remainder = 0;  // in 1/D of a source sample
        std::uint64_t rate = 0;       // effective source rate E
        bool reverse = false;
    };

    AudioCache();
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    static Position mapPosition(std::uint64_t position, std::uint32_t destinationRate, std::uint32_t sourceRate,
                                double offset, double speed);
    // A scene's audio rate or a file's sample rate; 0 when there is none.
    static std::uint32_t getSampleRate(const std::wstring& name);

    // Pre-loads the blocks of the span; a scene's absent blocks are reserved and mixed by the audio worker, and
    // one already pending is left to its mix.
    void requestAudio(const std::wstring& file, std::uint32_t track, Range range, std::uint32_t count, double offset,
                      double speed);
    // Two channels of count samples, or none when the source has no audio.
    std::unique_ptr<Media::AudioBuffer> readAudio(const std::wstring& file, std::uint32_t track, Range range,
                                                  std::uint32_t count, double offset, double speed);
    // One block: a file's loaded (and waited for), a scene's as held (never waited for).
    std::shared_ptr<Media::AudioBlockBuffer> getBlock(const AudioCacheKey& key);
    void clearSceneAudio();
    void setCacheSize(std::uint64_t mebibytes) { store.setCacheSize(mebibytes); }

    static std::uint64_t chargedBytes(const Media::AudioBlockBuffer& block);

    System::Config::Group config{"Cache"};
    System::Config::Int cacheSize{config, "AudioCacheSize", 64};
    System::Config::GroupBinding binding{config};
    Store store;

private:
    void loadBlock(const AudioCacheKey& key);
};

}  // namespace Cache
