#pragma once
// Cache::ImageCache: decoded still images and video frames of files, and rendered frames of scenes used as
// media, keyed by {name, frame} (frame 0 for a still image). Files load on the cache's worker through the
// input service; a scene frame is reserved and filled by a nested render of the video worker.
//
// Threads: request* on the video walk thread, get* on the video object thread, removeIf on the walk and
// main threads, setCacheSize on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "render/CacheKey.h"
#include "render/PreLoadCache.h"
#include "system/Config.h"

namespace Media {
class ImageBuffer;
}

namespace Cache {

// Says the refusal of a picture once per file and cache in a run, in the log (under origin) and in a box:
// a project that names the file shows nothing of it, and every frame that shows it asks again.
void warnRefusedOnce(const char* origin, const std::wstring& name, std::wstring text);

class ImageCache {
public:
    using Store = System::PreLoadCache<ImageCacheKey, Media::ImageBuffer, CacheKeyHash>;

    ImageCache();
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // A still image, key {path, 0}; waits for its load.
    std::shared_ptr<Media::ImageBuffer> getImageFile(const std::wstring& path);
    void requestImageFile(const std::wstring& path);
    // The frame of a file or scene at a time in seconds. A scene frame that nobody requested is empty.
    std::shared_ptr<Media::ImageBuffer> getMovieFrame(const std::wstring& file, std::uint32_t track, double seconds);
    // A scene's frame when it is held, never waiting. The video object thread asks this way: the frame it
    // requested was rendered by a task queued before its own, and a frame still pending there is the render
    // that encloses it (a scene that shows itself), which would only complete after the wait.
    std::shared_ptr<Media::ImageBuffer> findSceneFrame(std::uint32_t sceneId, double seconds);
    // Pre-loads the same frame; a scene frame is reserved and rendered by the video worker; a frame already
    // pending is left to its render (never waited for: the walk that asks may be that render).
    void requestMovieFrame(const std::wstring& file, std::uint32_t track, double seconds);
    void removeIf(const std::function<bool(const ImageCacheKey&)>& predicate) { store.removeIf(predicate); }
    void setCacheSize(std::uint64_t mebibytes) { store.setCacheSize(mebibytes); }

    // The frame of a scene at a time: floor(rate × seconds / scale + 1e-9), within 0 .. the scene's length.
    static std::int32_t sceneFrame(std::int32_t rate, std::int32_t scale, std::int32_t length, double seconds);
    static std::uint64_t chargedBytes(const Media::ImageBuffer& image);
    // The bytes a picture of that size takes decoded (4 bytes a pixel, rows of a multiple of 32 bytes).
    static std::uint64_t decodedBytes(std::uint32_t width, std::uint32_t height);
    // Whether a picture of that size is refused: its decoded pixels alone are more than the cache's size
    // (a cache of size 0 keeps nothing and bounds nothing). Such a file is never decoded: the cache could
    // not keep it, so every frame that shows it would decode it again, at that size each time.
    bool refusesImage(std::uint32_t width, std::uint32_t height) const;
    // The box of such a picture, or empty when the cache takes it.
    std::wstring refusalText(const std::wstring& path, std::uint32_t width, std::uint32_t height) const;

    System::Config::Group config{"Cache"};
    System::Config::Int cacheSize{config, "ImageCacheSize", 768};
    System::Config::GroupBinding binding{config};
    Store store;

private:
    void loadFrame(const ImageCacheKey& key);
    Store::Loader loaderFor(const ImageCacheKey& key) {
        return [this, key] { loadFrame(key); };
    }
    // The file's key for the time, or false when the file cannot be opened as video.
    bool fileKey(const std::wstring& name, double seconds, ImageCacheKey& key) const;
    bool sceneKey(const std::wstring& name, double seconds, ImageCacheKey& key,
                  std::shared_ptr<Edit::Scene>& scene) const;
};

}  // namespace Cache
