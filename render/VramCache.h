#pragma once
// Cache::VramCache: GPU copies of image files that stay in use from frame to frame, and the render-target
// buffers that effect instances keep between frames, least recently used first out within "VramCacheSize".
// When the GPU images made or copied outside the cache during one frame reach the size, the next frame
// bypasses the cache (fresh images, nothing held), so that a burst of uploads cannot flush it.
//
// Threads: the video object thread does all GPU work and everything here, except setCacheSize (main
// thread) and beginFrame (video walk thread). The upload counters and the usable limit are atomics, since
// those threads write them while the object thread reads them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "render/CacheKey.h"
#include "system/Config.h"

namespace Media {
class ImageBuffer;
class ResourceBuffer;
struct ConvertOptions;
}  // namespace Media

namespace Cache {

class ImageCache;

class VramCache {
public:
    using Creator = std::function<std::shared_ptr<Media::ResourceBuffer>()>;

    explicit VramCache(ImageCache& images);
    ~VramCache();
    VramCache(const VramCache&) = delete;
    VramCache& operator=(const VramCache&) = delete;

    // The GPU image of a file, possibly the cache's own (callers must not draw into it).
    std::shared_ptr<Media::ResourceBuffer> getImageResource(const std::wstring& path);
    // A private GPU image of a file's image that the caller may draw into: it draws from the cache's
    // texture until its first write makes it a copy (Media::ResourceBuffer::sharing).
    std::unique_ptr<Media::ResourceBuffer> createImageResource(const std::wstring& path);
    void requestImageFile(const std::wstring& path);
    // The GPU copy of a decoded frame, converted with the YUV settings when needed; nothing is cached.
    static std::unique_ptr<Media::ResourceBuffer> makeResourceBuffer(const Media::ImageBuffer& image,
                                                                     const Media::ConvertOptions& options);
    // Makes, clears to transparent black and holds a working-format render target for an effect instance
    // (under its name, or a name of getEffectCacheName).
    std::shared_ptr<Media::ResourceBuffer> createEffectResource(std::uint64_t effectId, std::uint32_t width,
                                                                std::uint32_t height);
    std::shared_ptr<Media::ResourceBuffer> createEffectResource(const std::wstring& name, std::uint32_t width,
                                                                std::uint32_t height);
    // The held buffer of the effect when its size matches (or width and height are both 0), else empty.
    std::shared_ptr<Media::ResourceBuffer> getEffectResource(std::uint64_t effectId, std::uint32_t width,
                                                             std::uint32_t height);
    std::shared_ptr<Media::ResourceBuffer> getEffectResource(const std::wstring& name, std::uint32_t width,
                                                             std::uint32_t height);

    // The held buffer of the key (moved to the front); else the creator's, run under the lock, or empty.
    std::shared_ptr<Media::ResourceBuffer> getOrCreate(const ImageCacheKey& key, const Creator& creator);

    // Start of a video frame: the counter of the frame before becomes the last frame's.
    void beginFrame();
    // GPU images made outside the cache this frame.
    void addUploaded(std::uint64_t bytes) { uploadedThisFrame_.fetch_add(bytes, std::memory_order_relaxed); }
    bool usable() const;
    void setCacheSize(std::uint64_t mebibytes);
    // Drops the held buffer of the key, if any (a frame that draws from it keeps it until the frame ends).
    void remove(const ImageCacheKey& key);
    // Drops every held buffer and the counters.
    void clear();

    std::uint64_t heldBytes() const;
    std::size_t heldCount() const;
    bool holds(const ImageCacheKey& key) const;
    std::uint64_t uploadedThisFrame() const { return uploadedThisFrame_.load(std::memory_order_relaxed); }

    static std::uint64_t chargedBytes(const Media::ResourceBuffer& buffer);
    // The bytes of a picture's GPU copy (8 bytes a pixel).
    static std::uint64_t copyBytes(std::uint32_t width, std::uint32_t height);

    System::Config::Group config{"Cache"};
    System::Config::Int cacheSize{config, "VramCacheSize", 384};
    System::Config::GroupBinding binding{config};

private:
    struct Entry {
        std::uint64_t bytes = 0;
        std::shared_ptr<Media::ResourceBuffer> buffer;
        ImageCacheKey key;
    };

    // Both with mutex_ held.
    void insert(const ImageCacheKey& key, std::shared_ptr<Media::ResourceBuffer> buffer, std::uint64_t bytes);
    void evict();
    std::shared_ptr<Media::ResourceBuffer> makeImageEntry(const std::wstring& path);
    // A GPU copy made for the caller only, counted as uploaded this frame.
    std::unique_ptr<Media::ResourceBuffer> makeFreshImage(const std::wstring& path);

    ImageCache& images_;
    std::list<Entry> lru_;
    std::unordered_map<ImageCacheKey, std::list<Entry>::iterator, CacheKeyHash> index_;
    std::uint64_t limit_ = 0;
    std::uint64_t held_ = 0;
    mutable std::recursive_mutex mutex_;
    std::atomic<std::uint64_t> uploadedThisFrame_{0};
    std::atomic<std::uint64_t> uploadedLastFrame_{0};
    std::atomic<std::uint64_t> usableLimit_{0};
};

}  // namespace Cache
