#pragma once
// Cache::CacheHooks: what the media caches need from services that are built above them or later: the
// input service's files (the plug-in layer sits above the renderer), the render workers' nested scene
// renders, the player's playing flag, the export's running job and the model reader. Each service installs
// its hook when it starts and removes it (empty) when it goes; a missing hook means the service does not
// exist: no file opens, no scene is rendered, nothing plays or exports, no model is read. The program's
// are installed by app/CacheServiceHooks.cpp (files, scene renders, models) and app/PlayerHooks.cpp (the
// playing flag) and app/OutputHooks.cpp (the export flag).
//
// Thread-safe: hooks are installed on the main thread and called from the render threads and the cache
// workers; every call takes a copy under the hooks' mutex, so an install never races a call.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Edit {
class Scene;
}
namespace Media {
class AudioBlockBuffer;
class ImageBuffer;
class ModelBuffer;
}  // namespace Media

namespace Cache {

// A media file as the caches read it (opened by the input service with its track name).
class MediaFile {
public:
    virtual ~MediaFile() = default;
    virtual std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) = 0;
    virtual std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t block) = 0;
    virtual std::int32_t timeToFrame(double seconds) = 0;
    std::uint32_t sampleRate = 0;
    std::int64_t audioSampleCount = 0;
    // The picture's size in pixels, 0 when the reader does not tell.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct CacheHooks {
    static constexpr std::uint32_t kVideo = 1;
    static constexpr std::uint32_t kAudio = 2;

    using OpenFile = std::function<std::shared_ptr<MediaFile>(const std::wstring& name, std::uint32_t kind)>;
    using ImageDone = std::function<void(std::shared_ptr<Media::ImageBuffer>)>;
    using AudioDone = std::function<void(std::shared_ptr<Media::AudioBlockBuffer>)>;
    using RenderSceneImage =
        std::function<void(const std::shared_ptr<Edit::Scene>& scene, std::int32_t frame, ImageDone done)>;
    using CreateSceneAudioBlock =
        std::function<void(const std::shared_ptr<Edit::Scene>& scene, std::int32_t block, AudioDone done)>;
    // The model of path (coordinate adjustment on or off) and the bytes of its parts' vertex arrays, or
    // empty when no model could be read.
    using LoadModel =
        std::function<std::shared_ptr<Media::ModelBuffer>(const std::wstring& path, bool adjust, std::uint64_t& bytes)>;
    using Flag = std::function<bool()>;

    static CacheHooks& instance();

    // Input service: the file of a track name for kind (1 video, 2 audio), or empty.
    void setOpenFile(OpenFile hook);
    // Video render worker: renders the scene's frame and calls done with the image (empty when it made
    // none). done may be dropped uncalled: the caches then end the key empty.
    void setRenderSceneImage(RenderSceneImage hook);
    // Audio render worker: the scene's one-second block, the same way.
    void setCreateSceneAudioBlock(CreateSceneAudioBlock hook);
    void setLoadModel(LoadModel hook);
    // Player: whether the edit scene plays. Output service: whether an export runs.
    void setIsPlaying(Flag hook);
    void setIsExporting(Flag hook);

    std::shared_ptr<MediaFile> openFile(const std::wstring& name, std::uint32_t kind) const;
    // False when no render worker is installed (done is dropped uncalled).
    bool renderSceneImage(const std::shared_ptr<Edit::Scene>& scene, std::int32_t frame, ImageDone done) const;
    bool createSceneAudioBlock(const std::shared_ptr<Edit::Scene>& scene, std::int32_t block, AudioDone done) const;
    std::shared_ptr<Media::ModelBuffer> loadModel(const std::wstring& path, bool adjust, std::uint64_t& bytes) const;
    bool hasModelLoader() const;
    bool isPlaying() const;
    bool isExporting() const;

    // Removes every hook (tests).
    void reset();

private:
    mutable std::mutex mutex_;
    OpenFile openFile_;
    RenderSceneImage renderSceneImage_;
    CreateSceneAudioBlock createSceneAudioBlock_;
    LoadModel loadModel_;
    Flag isPlaying_;
    Flag isExporting_;
};

}  // namespace Cache
