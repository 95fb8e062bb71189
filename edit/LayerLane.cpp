#include "edit/LayerLane.h"

#include <algorithm>
#include <cstdlib>

#include "edit/Object.h"

namespace Edit {

LayerLane::LayerLane(std::int32_t index) : layer(std::make_shared<Layer>(index)), laneIndex_(index) {}

LayerLane::Iterator LayerLane::lowerBoundEnd(std::int32_t frame) const {
    return std::partition_point(objects.begin(), objects.end(),
                                [frame](const std::shared_ptr<Object>& object) { return object->end < frame; });
}

LayerLane::Iterator LayerLane::upperBoundStart(std::int32_t frame) const {
    return std::partition_point(objects.begin(), objects.end(),
                                [frame](const std::shared_ptr<Object>& object) { return object->start <= frame; });
}

std::shared_ptr<Object> LayerLane::findObject(std::int32_t frame) const {
    const Iterator found = lowerBoundEnd(frame);
    if (found == objects.end() || (*found)->start > frame) return nullptr;
    return *found;
}

std::shared_ptr<Object> LayerLane::findNearestObject(std::int32_t from, std::int32_t to) const {
    const std::int64_t middle = (static_cast<std::int64_t>(from) + to) / 2;
    std::shared_ptr<Object> nearest;
    std::int64_t best = 0;
    for (Iterator it = lowerBoundEnd(from); it != objects.end() && (*it)->start <= to; ++it) {
        const std::int64_t distance =
            std::min(std::llabs((*it)->end - middle), std::llabs((*it)->start - middle));
        if (!nearest || distance < best) {
            nearest = *it;
            best = distance;
        }
    }
    return nearest;
}

void LayerLane::removeObject(const Object* object) {
    std::erase_if(objects, [object](const std::shared_ptr<Object>& entry) { return entry.get() == object; });
}

std::shared_ptr<Layer> LayerLane::resetLayer() {
    layer->index = -1;
    layer = std::make_shared<Layer>(laneIndex_);
    return layer;
}

}  // namespace Edit
