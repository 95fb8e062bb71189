#pragma once
// Plugin::OutputFile: one export run. The constructor takes the exported range and the output size from the
// current scene (main thread); the writer's save (export worker) pulls each frame and each frame's audio
// through the service's two pre-load caches, which the render workers fill (task tag 5). The cancel flag
// and the progress counters are shared between the export worker and the main thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "edit/EditInstance.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"

namespace Edit {
class Scene;
}

namespace Plugin {

class OutputPlugin;
class OutputService;

class OutputFile : public Edit::EditInstance {
public:
    // The run over the current scene of the output service's edit service.
    OutputFile(std::wstring path, const OutputPlugin& writer);
    // The run over that scene (tests and the service's own callers).
    OutputFile(std::wstring path, const Edit::Scene& scene, std::uint32_t writerFlags, OutputService* service);
    virtual ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The writer's export body (export worker). Failures throw; the value is informational.
    virtual bool save() = 0;

    // Frame `frame` (clamped to the scene) in that image format at the output size, or empty when the
    // renderer delivered none. alpha keeps the transparency in the read-back.
    std::shared_ptr<Media::ImageBuffer> getVideoImage(std::int32_t frame, std::uint32_t format, bool alpha);
    // The frame's audio as interleaved stereo: tag 1 16-bit PCM, any other 32-bit float; or empty.
    std::shared_ptr<Media::RawAudioBuffer> getAudioBuffer(std::int32_t frame, std::uint32_t formatTag);
    void setVideoPreloadCount(std::uint32_t n);
    void setAudioPreloadCount(std::uint32_t n);

    bool cancelled() const { return cancel.load(std::memory_order_acquire); }
    void setProgress(std::uint32_t done, std::uint32_t total) {
        progressTotal.store(total, std::memory_order_relaxed);
        progressDone.store(done, std::memory_order_release);
    }

    // Fills the range fields from the scene (start, count, audio range; the current-frame-only rule).
    void takeRange(const Edit::Scene& scene, std::uint32_t writerFlags);

    std::wstring path;
    std::int32_t startFrame = 0;
    std::int32_t frameCount = 0;
    std::int32_t lastFrame = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rate = 30;
    std::int32_t scale = 1;
    std::int64_t audioStart = 0;
    std::int64_t audioSampleCount = 0;
    std::int32_t audioRate = 0;
    std::uint32_t sceneId = 0;
    std::atomic<bool> cancel{false};
    bool notify = true;
    std::atomic<std::uint32_t> progressDone{0};
    std::atomic<std::uint32_t> progressTotal{0};
    std::uint64_t startTime = 0;
    std::uint32_t videoPreloadCount = 1;
    std::uint32_t audioPreloadCount = 1;
    OutputService* service = nullptr;
};

}  // namespace Plugin
