#pragma once
// Render::ResourceCache: the named temporary GPU images ("tempbuffer" and the like) that output effects,
// mask items and scripts keep within one render, least recently used first out within a pixel budget.
// One cache per top-level frame and per nested render, made when the render starts and dropped when its
// object tasks have run. Images whose names begin with "cache:" are the exception: the video worker hands
// them from one top-level frame to the next (copyNamed), so that a script finds them again in a later
// frame for as long as the budget keeps them. Used by the video object thread only, without a lock; the
// hand-over runs on the walk thread between frames, when no object task is left.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace Media {
class ResourceBuffer;
}

namespace Render {

class ResourceCache {
public:
    explicit ResourceCache(std::int64_t pixelBudget) : budget_(pixelBudget) {}

    // The named image or empty; a found entry becomes the most recently used.
    std::shared_ptr<Media::ResourceBuffer> find(const std::string& key);
    // The named image at that size: reused (with its old content) when its size matches, else made anew.
    std::shared_ptr<Media::ResourceBuffer> getBuffer(const std::string& key, std::uint32_t width, std::uint32_t height);
    // Replaces the entry of the key, puts it first and trims. An image larger than the whole budget is
    // stored and evicted at once.
    void insert(const std::string& key, std::shared_ptr<Media::ResourceBuffer> image, std::int64_t pixels);
    void trim();
    // Inserts the entries whose names begin with prefix into into, in their order of use (the most
    // recently used stays first there); into trims them to its own budget.
    void copyNamed(const std::string& prefix, ResourceCache& into) const;
    void clear();

    std::int64_t pixelTotal() const { return total_; }
    std::int64_t pixelBudget() const { return budget_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        std::shared_ptr<Media::ResourceBuffer> image;
        std::int64_t pixels = 0;
    };
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::int64_t budget_;
    std::int64_t total_ = 0;
};

}  // namespace Render
