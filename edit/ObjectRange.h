#pragma once
// Edit::ObjectRange: the bounds of a list of objects (a clipboard list, the selection): lowest and highest
// layer, first start and last end, and per layer the span its objects cover. The paste and duplicate
// commands use it to find a free place for the whole list at once. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Edit {

class Object;
class LayerObjectManager;

class ObjectRange {
public:
    struct Span {
        std::int32_t start = 0;
        std::int32_t end = 0;
    };

    explicit ObjectRange(const std::vector<std::shared_ptr<Object>>& objects);

    // Whether every span, moved by the offsets, is free on the manager's lanes. On a collision the frame
    // offset grows so that the span starts right after the object met, and the answer is false: callers
    // repeat until it is true.
    bool isFreeAtFrame(const LayerObjectManager& manager, std::int32_t layerOffset, std::int32_t& frameOffset) const;
    // The same test with the frames unshifted; on a collision the layer offset grows by 1.
    bool isFreeAtLayer(const LayerObjectManager& manager, std::int32_t& layerOffset) const;

    std::int32_t minLayer = 0;
    std::int32_t maxLayer = 0;
    std::int32_t minStart = 0;
    std::int32_t maxEnd = 0;
    std::unordered_map<std::int32_t, Span> spans;

private:
    // The object of the lane met by start .. end, or null.
    static const Object* collision(const LayerObjectManager& manager, std::int32_t layer, std::int64_t start,
                                   std::int64_t end);
};

}  // namespace Edit
