/*
 * Serves GPU images either from a shared store or freshly made, depending on how much the previous
 * frame uploaded. The store is a list ordered by last use plus an index of iterators into it;
 * held_ is the sum of the entries' bytes, and mutex_ guards all three. A cached request runs from
 * usable through getOrCreate to makeImageEntry, whose insert stores the buffer and evicts from the
 * back. Buffers are handed out as shared pointers, so dropping an entry does not destroy one still
 * in use.
 */
#include "render/VramCache.h"

#include <algorithm>

#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "render/ImageCache.h"

namespace Cache {

// A negative setting counts as 0; cast unclamped, it would become an enormous size.
VramCache::VramCache(ImageCache& images) : images_(images) {
    setCacheSize(static_cast<std::uint64_t>(std::max(0, cacheSize.value())));
}

VramCache::~VramCache() = default;

std::uint64_t VramCache::chargedBytes(const Media::ResourceBuffer& buffer) {
    return copyBytes(buffer.width, buffer.height);
}

// Widened before multiplying, so that large pictures do not wrap at 32 bits. 1920 × 1080 gives
// 16,588,800 bytes, so 384 MiB holds 24 such copies.
std::uint64_t VramCache::copyBytes(std::uint32_t width, std::uint32_t height) {
    return std::uint64_t(width) * height * 8;
}

std::unique_ptr<Media::ResourceBuffer> VramCache::makeFreshImage(const std::wstring& path) {
    const std::shared_ptr<Media::ImageBuffer> image = images_.getImageFile(path);
    if (!image) return nullptr;
    std::unique_ptr<Media::ResourceBuffer> fresh = makeResourceBuffer(*image, Media::ConvertOptions{});
    // Counted only once the copy exists; a path without an image adds nothing.
    addUploaded(chargedBytes(*fresh));
    return fresh;
}

// Looks at the finished frame, so uploads in the running frame do not switch it halfway. The
// comparison is strict: a limit of 0 is never usable.
bool VramCache::usable() const {
    return uploadedLastFrame_.load(std::memory_order_relaxed) < usableLimit_.load(std::memory_order_relaxed) &&
           cacheSize.value() >= 1;
}

void VramCache::beginFrame() {
    // The exchange reads and zeroes in one step, so bytes added meanwhile by another thread count
    // for one frame or the next and are not lost. Call it once a frame: a second call would move a
    // nearly empty count into the last frame's.
    uploadedLastFrame_.store(uploadedThisFrame_.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
}

void VramCache::setCacheSize(std::uint64_t mebibytes) {
    // The same size is kept twice: this atomic lets usable read it without the lock, while limit_
    // belongs to the list and is changed under it.
    usableLimit_.store(mebibytes << 20, std::memory_order_relaxed);
    std::lock_guard lock(mutex_);
    limit_ = mebibytes << 20;
    evict();
}

void VramCache::clear() {
    std::lock_guard lock(mutex_);
    lru_.clear();
    index_.clear();
    held_ = 0;
    uploadedThisFrame_.store(0, std::memory_order_relaxed);
    uploadedLastFrame_.store(0, std::memory_order_relaxed);
}

void VramCache::remove(const ImageCacheKey& key) {
    std::lock_guard lock(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end()) return;
    // The bytes are read before the list node goes, and the index entry goes last because it holds
    // the iterator to that node.
    held_ -= found->second->bytes;
    lru_.erase(found->second);
    index_.erase(found);
}

std::uint64_t VramCache::heldBytes() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::size_t VramCache::heldCount() const {
    std::lock_guard lock(mutex_);
    return lru_.size();
}

// Does not count as a use: the entry keeps its place in the eviction order.
bool VramCache::holds(const ImageCacheKey& key) const {
    std::lock_guard lock(mutex_);
    return index_.count(key) != 0;
}

void VramCache::insert(const ImageCacheKey& key, std::shared_ptr<Media::ResourceBuffer> buffer, std::uint64_t bytes) {
    // The old entry of the key goes first, even if the new buffer then proves too large, so a
    // replaced buffer is not found again.
    if (auto found = index_.find(key); found != index_.end()) {
        held_ -= found->second->bytes;
        lru_.erase(found->second);
        index_.erase(found);
    }
    // A buffer larger than the whole cache could not stay: held, it would only push every other one out
    // before leaving itself. The caller keeps it for its frame.
    if (bytes > limit_) return;
    lru_.push_front(Entry{bytes, std::move(buffer), key});
    // List iterators stay valid while other entries come, go or move, which lets the index store
    // them.
    index_.emplace(key, lru_.begin());
    held_ += bytes;
    // Cannot drop the new entry: it fits the limit alone, so the loop ends at the latest when only
    // it is left.
    evict();
}

// With a limit of 100 and entries of 60 (oldest), 30 and 40, held_ is 130; dropping the 60 leaves
// 70 and the loop stops.
void VramCache::evict() {
    while (held_ > limit_ && !lru_.empty()) {
        held_ -= lru_.back().bytes;
        index_.erase(lru_.back().key);
        lru_.pop_back();
    }
}

// The creator's result is returned but not stored here, so a creator that wants it held must
// insert it, as makeImageEntry does. An empty creator makes this a plain lookup.
std::shared_ptr<Media::ResourceBuffer> VramCache::getOrCreate(const ImageCacheKey& key, const Creator& creator) {
    std::lock_guard lock(mutex_);
    if (auto found = index_.find(key); found != index_.end()) {
        // Splicing moves the node without copying it, so the iterator in the index remains right.
        lru_.splice(lru_.begin(), lru_, found->second);
        return found->second->buffer;
    }
    return creator ? creator() : nullptr;
}

// Runs under mutex_ (the creator of getOrCreate); the lock is recursive for the insert. A picture whose copy
// is larger than the whole cache is still made and drawn; insert leaves it out, so it is made again on the
// next frame while the buffers held stay.
std::shared_ptr<Media::ResourceBuffer> VramCache::makeImageEntry(const std::wstring& path) {
    const std::shared_ptr<Media::ImageBuffer> image = images_.getImageFile(path);
    if (!image) return nullptr;
    auto buffer = std::shared_ptr<Media::ResourceBuffer>(makeResourceBuffer(*image, Media::ConvertOptions{}));
    std::lock_guard lock(mutex_);
    insert({path, 0}, buffer, chargedBytes(*buffer));
    return buffer;
}

std::unique_ptr<Media::ResourceBuffer> VramCache::makeResourceBuffer(const Media::ImageBuffer& image,
                                                                     const Media::ConvertOptions& options) {
    return std::make_unique<Media::ResourceBuffer>(image, options);
}

std::shared_ptr<Media::ResourceBuffer> VramCache::getImageResource(const std::wstring& path) {
    if (usable()) return getOrCreate({path, 0}, [this, &path] { return makeImageEntry(path); });
    return makeFreshImage(path);
}

std::unique_ptr<Media::ResourceBuffer> VramCache::createImageResource(const std::wstring& path) {
    if (usable()) {
        const std::shared_ptr<Media::ResourceBuffer> shared =
            getOrCreate({path, 0}, [this, &path] { return makeImageEntry(path); });
        if (!shared) return nullptr;
        // Charged in full up front, although the copy is made only at the first write. At 384 MiB,
        // 25 calls for a 1920 × 1080 picture count 414,720,000 bytes, above the limit of
        // 402,653,184, and the next frame bypasses the cache.
        addUploaded(chargedBytes(*shared));
        return Media::ResourceBuffer::sharing(shared);
    }
    return makeFreshImage(path);
}

void VramCache::requestImageFile(const std::wstring& path) {
    // A held GPU copy makes the decoded image unnecessary.
    if (cacheSize.value() >= 1 && holds({path, 0})) return;
    images_.requestImageFile(path);
}

std::shared_ptr<Media::ResourceBuffer> VramCache::createEffectResource(std::uint64_t effectId, std::uint32_t width,
                                                                       std::uint32_t height) {
    return createEffectResource(getEffectCacheName(effectId), width, height);
}

std::shared_ptr<Media::ResourceBuffer> VramCache::createEffectResource(const std::wstring& name, std::uint32_t width,
                                                                       std::uint32_t height) {
    auto buffer = std::make_shared<Media::ResourceBuffer>(width, height);
    static constexpr float kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!buffer->empty()) buffer->clear(kTransparent);
    std::lock_guard lock(mutex_);
    // Replaces any buffer held under the name. One larger than the cache still reaches the caller,
    // but getEffectResource will not find it later.
    insert({name, 0}, buffer, chargedBytes(*buffer));
    return buffer;
}

std::shared_ptr<Media::ResourceBuffer> VramCache::getEffectResource(std::uint64_t effectId, std::uint32_t width,
                                                                    std::uint32_t height) {
    return getEffectResource(getEffectCacheName(effectId), width, height);
}

std::shared_ptr<Media::ResourceBuffer> VramCache::getEffectResource(const std::wstring& name, std::uint32_t width,
                                                                    std::uint32_t height) {
    std::shared_ptr<Media::ResourceBuffer> held = getOrCreate({name, 0}, {});
    if (!held) return nullptr;
    // Only 0 for both sizes accepts any buffer. After a mismatch the old buffer stays held, and
    // already moved to the front, until it is replaced, removed or evicted.
    if ((width == 0 && height == 0) || (held->width == width && held->height == height)) return held;
    return nullptr;
}

}  // namespace Cache
