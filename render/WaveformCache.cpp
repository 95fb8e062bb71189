#include "render/WaveformCache.h"

#include <algorithm>
#include <cstdint>

#include "media/AudioAnalysis.h"
#include "render/AudioCache.h"
#include "render/CacheHooks.h"
#include "system/EventCommandType.h"

namespace Cache {

namespace {

// Two bytes (minimum, maximum) for each column of a second.
constexpr std::uint64_t kBytesPerSecond = std::uint64_t(Media::kWaveformColumnsPerBlock) * 2;
// A waveform reads a whole file: two waiting builds keep a scroll past many sound objects from queueing
// minutes of reading ahead; the redraw that a finished build causes asks for the next ones.
constexpr std::uint32_t kQueuedBuilds = 2;

}  // namespace

WaveformCache::WaveformCache(AudioCache& audio)
    : store(static_cast<std::uint64_t>(std::max(0, cacheSize.value())), kQueuedBuilds), audio_(audio) {}

WaveformCache::~WaveformCache() { store.stop(); }

std::shared_ptr<Media::WaveformBuffer> WaveformCache::getWaveform(const std::wstring& file, std::uint32_t track) {
    const WaveformCacheKey key{makeTrackName(file, track), 0};
    if (std::shared_ptr<Media::WaveformBuffer> held = store.find(key)) return held;
    // Asked on the main thread, which must never wait for a place in the queue.
    if (store.queuedCount() < store.queueBound()) store.request(key, [this, key] { buildWaveform(key); });
    return nullptr;
}

bool WaveformCache::isCancelled() const {
    return store.stopped() || cancel.load(std::memory_order_acquire) || CacheHooks::instance().isExporting() ||
           CacheHooks::instance().isPlaying();
}

void WaveformCache::quiesce() {
    cancel.store(true, std::memory_order_release);
    store.flush();
    cancel.store(false, std::memory_order_release);
}

void WaveformCache::buildWaveform(const WaveformCacheKey& key) {
    if (isCancelled()) return;
    const std::shared_ptr<MediaFile> file = CacheHooks::instance().openFile(key.name, CacheHooks::kAudio);
    if (!file || file->sampleRate == 0 || isCancelled()) return;
    const auto samples = static_cast<std::uint64_t>(std::max<std::int64_t>(0, file->audioSampleCount));
    const std::uint64_t seconds = samples / file->sampleRate + (samples % file->sampleRate != 0 ? 1 : 0);
    // Nobody waits for a waveform: one the cache cannot hold would be dropped as soon as it is built, and
    // the redraw that its completion causes would ask for it again, reading the whole file over and over.
    if (seconds > store.limitBytes() / kBytesPerSecond || seconds > UINT32_MAX) return;
    auto waveform = std::make_shared<Media::WaveformBuffer>();
    waveform->allocate(static_cast<std::uint32_t>(seconds));
    for (std::uint32_t i = 0; i < seconds; ++i) {
        const std::shared_ptr<Media::AudioBlockBuffer> block =
            audio_.getBlock({key.name, static_cast<std::int32_t>(i)});
        Media::WaveformBuffer::computePeaks(*waveform, block.get(), i);
        if (isCancelled()) return;
    }
    store.complete(key, std::move(waveform), seconds * kBytesPerSecond);
    Event::postEventCommand(Event::EventCommandType::UpdateWaveform);
}

}  // namespace Cache
