/*
 * Collects the bounds of a list of objects and tests whether they fit on a manager's lanes. The
 * constructor folds the list into one span per layer, and both tests check the moved spans through
 * collision. On a hit they change the caller's offset and return false at once, because the spans
 * already passed were tested at the old offset.
 */
#include "edit/ObjectRange.h"

#include <algorithm>

#include "edit/LayerObjectManager.h"
#include "edit/Object.h"

namespace Edit {

ObjectRange::ObjectRange(const std::vector<std::shared_ptr<Object>>& objects) {
    // An empty list leaves no spans, so both tests then answer true.
    if (objects.empty()) return;
    const Object& first = *objects.front();
    minLayer = maxLayer = first.layer;
    if (objects.size() == 1) {
        minStart = first.start;
        maxEnd = first.end;
        spans[first.layer] = {first.start, first.end};
        return;
    }
    minStart = first.start;
    for (const std::shared_ptr<Object>& object : objects) {
        const auto found = spans.find(object->layer);
        if (found != spans.end()) {
            // The span also covers the gaps between its objects: 0 to 9 and 20 to 29 on one layer
            // become 0 to 29.
            found->second.start = std::min(found->second.start, object->start);
            found->second.end = std::max(found->second.end, object->end);
        } else {
            spans[object->layer] = {object->start, object->end};
            minLayer = std::min(minLayer, object->layer);
            maxLayer = std::max(maxLayer, object->layer);
        }
        minStart = std::min(minStart, object->start);
        maxEnd = std::max(maxEnd, object->end);
    }
}

const Object* ObjectRange::collision(const LayerObjectManager& manager, std::int32_t layer, std::int64_t start,
                                     std::int64_t end) {
    const LayerLane& lane = manager.getLayerLane(layer);
    // A shifted span may leave the 32-bit range, so the search bound is clamped.
    const std::int32_t last = static_cast<std::int32_t>(std::clamp<std::int64_t>(end, INT32_MIN, INT32_MAX));
    // Walking back from the first object that starts after the span, ends descend: the first one that
    // still reaches into the span is the one met.
    for (auto it = lane.upperBoundStart(last); it != lane.objects.begin();) {
        --it;
        if ((*it)->end < start) break;
        if ((*it)->start <= end) return it->get();
    }
    return nullptr;
}

bool ObjectRange::isFreeAtFrame(const LayerObjectManager& manager, std::int32_t layerOffset,
                                std::int32_t& frameOffset) const {
    for (const auto& [layer, span] : spans) {
        const std::int64_t start = static_cast<std::int64_t>(span.start) + frameOffset;
        const std::int64_t end = static_cast<std::int64_t>(span.end) + frameOffset;
        if (const Object* met = collision(manager, layer + layerOffset, start, end)) {
            // A shifted span starting at 5 that meets an object ending at 14 adds 10, which puts
            // its start at 15.
            frameOffset += static_cast<std::int32_t>(met->end - start + 1);
            return false;
        }
    }
    return true;
}

bool ObjectRange::isFreeAtLayer(const LayerObjectManager& manager, std::int32_t& layerOffset) const {
    for (const auto& [layer, span] : spans) {
        if (collision(manager, layer + layerOffset, span.start, span.end)) {
            ++layerOffset;
            return false;
        }
    }
    return true;
}

}  // namespace Edit
