#pragma once
// Cache::WaveformCache: the waveform overview of a media file's audio (128 minimum/maximum columns per
// second), keyed by {track name, 0}. The timeline asks for it on the main thread and never waits: a
// missing waveform is built on the cache's worker from the audio cache's blocks, and event command 4 tells
// the main window when one is ready. A build stops after the second it is in when cancelled (scene switch,
// shut-down), while an export runs or while the edit scene plays; it then stores nothing. A waveform larger
// than the cache is not built (it could not be held, and every redraw would build it again).
//
// Threads: getWaveform and the cancel flag's writes on the main thread; builds on the worker, which reads
// the flag (an atomic).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "render/CacheKey.h"
#include "render/PreLoadCache.h"
#include "system/Config.h"

namespace Media {
class WaveformBuffer;
}

namespace Cache {

class AudioCache;

class WaveformCache {
public:
    using Store = System::PreLoadCache<WaveformCacheKey, Media::WaveformBuffer, CacheKeyHash>;

    explicit WaveformCache(AudioCache& audio);
    ~WaveformCache();
    WaveformCache(const WaveformCache&) = delete;
    WaveformCache& operator=(const WaveformCache&) = delete;

    // The held waveform, or empty after asking for it (unless 2 builds already wait).
    std::shared_ptr<Media::WaveformBuffer> getWaveform(const std::wstring& file, std::uint32_t track);
    bool isCancelled() const;
    // The scene switch's step: running and queued builds stop at once, then builds go on.
    void quiesce();
    void setCacheSize(std::uint64_t mebibytes) { store.setCacheSize(mebibytes); }

    System::Config::Group config{"Cache"};
    System::Config::Int cacheSize{config, "WaveformCacheSize", 64};
    System::Config::GroupBinding binding{config};
    Store store;
    std::atomic<bool> cancel{false};

private:
    void buildWaveform(const WaveformCacheKey& key);

    AudioCache& audio_;
};

}  // namespace Cache
