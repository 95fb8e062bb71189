#pragma once
// Cache::CacheService: the media caches of the program (images and frames, audio blocks, models,
// waveforms, GPU images) and the four scratch buffers that the media readers and writers share. Effects
// reach it through Cache::CacheInstance. A counted singleton made after the input service and before the
// edit and render services; its caches are made in the order image, audio, model, waveform, VRAM and
// destroyed in the reverse order, each writing its "Cache" size back.
//
// While it lives it answers the refresh command's clearCaches hook; the scene switch's cache step
// (sceneSwitch) is installed on the edit service by the program.
//
// Threads: see each cache. Construction, destruction, the hooks and setCacheSize run on the main thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/ModelCache.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"
#include "system/AlignedBuffer.h"

namespace Cache {

// A shared work buffer; its user holds the mutex while it uses the buffer.
struct ScratchSlot {
    System::AlignedBuffer buffer;
    std::mutex mutex;
};

inline constexpr std::size_t kScratchVideoRead = 0;     // uncompressed image reader, plug-in frame reads
inline constexpr std::size_t kScratchAudioRead = 1;     // plug-in, WAV and AVI audio reads
inline constexpr std::size_t kScratchAviWriter = 2;     // the AVI writer
inline constexpr std::size_t kScratchOutputPlugin = 3;  // the output plug-in's frame and audio callbacks
inline constexpr std::size_t kScratchSlots = 4;

// The published slot, or null while no cache service exists.
ScratchSlot* scratchSlot(std::size_t index);

class CacheService {
public:
    CacheService();
    ~CacheService();
    CacheService(const CacheService&) = delete;
    CacheService& operator=(const CacheService&) = delete;

    static CacheService* instance();

    // The scene switch: running and queued waveform builds stop, scene images and scene audio go.
    void sceneSwitch();
    // The refresh command: waveform builds stop, every loader worker is flushed, then every entry and
    // counter goes.
    void clearCaches();
    // Shut-down, before the application-end handlers: the waveform builds stop for good.
    void stopWaveforms();

private:
    // Publishes the slots before the caches are made and takes them back after the caches are gone.
    struct ScratchPublisher {
        explicit ScratchPublisher(std::array<ScratchSlot, kScratchSlots>& slots);
        ~ScratchPublisher();
        ScratchPublisher(const ScratchPublisher&) = delete;
        ScratchPublisher& operator=(const ScratchPublisher&) = delete;
        std::array<ScratchSlot, kScratchSlots>& slots;
    };

    std::array<ScratchSlot, kScratchSlots> scratch_;
    ScratchPublisher publisher_{scratch_};

public:
    ImageCache image;
    AudioCache audio;
    ModelCache model;
    WaveformCache waveform;
    VramCache vram;
};

// Base of the effects that use the caches: holds the service of the time the effect was made.
class CacheInstance {
public:
    CacheInstance() : cacheService(CacheService::instance()) {}

    CacheService* cacheService;
};

}  // namespace Cache
