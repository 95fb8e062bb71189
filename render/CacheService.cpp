#include "render/CacheService.h"

#include "edit/commands/ViewCommandHooks.h"
#include "system/Singleton.h"

namespace Cache {

namespace {

std::array<std::atomic<ScratchSlot*>, kScratchSlots> publishedSlots{};

}  // namespace

ScratchSlot* scratchSlot(std::size_t index) {
    return index < kScratchSlots ? publishedSlots[index].load(std::memory_order_acquire) : nullptr;
}

CacheService::ScratchPublisher::ScratchPublisher(std::array<ScratchSlot, kScratchSlots>& slots) : slots(slots) {
    // A slot already published (by another service object) is left as it is.
    for (std::size_t i = 0; i < kScratchSlots; ++i) {
        ScratchSlot* expected = nullptr;
        publishedSlots[i].compare_exchange_strong(expected, &slots[i], std::memory_order_acq_rel);
    }
}

CacheService::ScratchPublisher::~ScratchPublisher() {
    for (std::size_t i = 0; i < kScratchSlots; ++i) {
        ScratchSlot* expected = &slots[i];
        publishedSlots[i].compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }
}

CacheService::CacheService() : waveform(audio), vram(image) {
    Edit::ViewCommandHooks::instance().clearCaches = [] {
        if (CacheService* service = CacheService::instance()) service->clearCaches();
    };
}

CacheService::~CacheService() { Edit::ViewCommandHooks::instance().clearCaches = {}; }

CacheService* CacheService::instance() { return System::Singleton<CacheService>::instance(); }

void CacheService::sceneSwitch() {
    waveform.quiesce();
    image.removeIf([](const ImageCacheKey& key) { return isSceneName(key.name); });
    audio.clearSceneAudio();
}

void CacheService::clearCaches() {
    // Running and queued waveform builds stop at once rather than being waited for: their result would be
    // dropped below anyway, and a long file's build would hold the command (and the edit lock) for its
    // whole read.
    waveform.quiesce();
    image.store.flush();
    audio.store.flush();
    model.store.flush();
    image.store.clear();
    audio.store.clear();
    model.store.clear();
    waveform.store.clear();
    vram.clear();
}

void CacheService::stopWaveforms() {
    waveform.cancel.store(true, std::memory_order_release);
    waveform.store.stop();
}

}  // namespace Cache
