/*
 * A recency list owns the entries and a map finds a list node by name, so both change together,
 * along with the running pixel total. Additions go through insert, which ends in trim.
 */
#include "render/ResourceCache.h"

#include "media/ResourceBuffer.h"

namespace Render {

std::shared_ptr<Media::ResourceBuffer> ResourceCache::find(const std::string& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    // Splicing relinks the node without copying it, so the iterator held in the map stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->image;
}

std::shared_ptr<Media::ResourceBuffer> ResourceCache::getBuffer(const std::string& key, std::uint32_t width,
                                                                std::uint32_t height) {
    std::shared_ptr<Media::ResourceBuffer> image = find(key);
    if (!image || image->width != width || image->height != height)
        image = std::make_shared<Media::ResourceBuffer>(width, height);
    // Even a reused image is inserted again; if trimming evicts it at once, the local pointer
    // still keeps it alive for the caller.
    insert(key, image, static_cast<std::int64_t>(width) * height);
    return image;
}

void ResourceCache::insert(const std::string& key, std::shared_ptr<Media::ResourceBuffer> image, std::int64_t pixels) {
    if (const auto found = index_.find(key); found != index_.end()) {
        total_ -= found->second->pixels;
        entries_.erase(found->second);
        index_.erase(found);
    }
    entries_.push_front(Entry{key, std::move(image), pixels});
    index_[key] = entries_.begin();
    total_ += pixels;
    trim();
}

void ResourceCache::trim() {
    // With a budget of 100, a new 60 on top of an old 50 makes 110, so the 50 goes and 60 remains.
    while (total_ > budget_ && !entries_.empty()) {
        total_ -= entries_.back().pixels;
        // The name lives in the node, so the map entry must go before the node does.
        index_.erase(entries_.back().name);
        entries_.pop_back();
    }
}

void ResourceCache::copyNamed(const std::string& prefix, ResourceCache& into) const {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        if (entry->name.rfind(prefix, 0) == 0) into.insert(entry->name, entry->image, entry->pixels);
}

void ResourceCache::clear() {
    entries_.clear();
    index_.clear();
    total_ = 0;
}

}  // namespace Render
