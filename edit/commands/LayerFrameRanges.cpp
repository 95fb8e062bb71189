/*
 * Collects frame ranges by layer, then closes them by moving later objects left. Ranges are not
 * merged, so duplicates or overlaps each count at full length. closeGaps leaves the ranges stored,
 * so a second call would shift the objects again.
 */
#include "edit/commands/LayerFrameRanges.h"

#include <algorithm>

#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"

namespace Edit {

void LayerFrameRanges::add(std::int32_t layer, std::int32_t first, std::int32_t last) {
    layers[layer].push_back({first, last});
}

void LayerFrameRanges::sort(std::vector<Range>& ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
}

void LayerFrameRanges::closeGaps(UpdateSection& section) {
    if (layers.empty()) return;
    Scene& scene = *section.scene;
    scene.updateLayerLanes();
    Undo::UndoService& undo = section.openUndoGroup();
    for (auto& [layer, ranges] : layers) {
        if (ranges.empty()) continue;
        sort(ranges);
        const LayerLane& lane = scene.getLayerLane(layer);
        if (lane.index() < 0) continue;
        // Starts with the first range because the walk begins at objects behind it; for (10,19)
        // the shift is -10.
        std::int64_t shift = -static_cast<std::int64_t>(ranges.front().length());
        std::size_t next = 1;
        // The lane's order does not change while its objects move left together, so the walk stays valid.
        for (auto it = lane.lowerBoundEnd(ranges.front().last); it != lane.objects.end(); ++it) {
            const std::shared_ptr<Object>& object = *it;
            if (object->layer != layer) continue;
            // Compares with the object's end before it moves. With (10,19) and (40,49), an object
            // at 30..39 moves by 10 to 20..29; one at 50..59 passes the second range too and moves
            // by 20 to 30..39.
            while (next < ranges.size() && ranges[next].last < object->end) {
                shift -= ranges[next].length();
                ++next;
            }
            undo.pushObjectUpdate(object);
            object->start = static_cast<std::int32_t>(object->start + shift);
            object->end = static_cast<std::int32_t>(object->end + shift);
            scene.markObjectChanged(*object);
        }
    }
}

}  // namespace Edit
