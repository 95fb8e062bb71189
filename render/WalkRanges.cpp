/*
 * Answers two questions for a walk over the layers: whether a layer has an object to process at a
 * frame, and which layer its control range ends on. The range functions build on layerCountOf,
 * which reads the first effect, so they need an object with at least one effect; activeObject
 * returns no other kind.
 */
#include "render/WalkRanges.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>

#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectItemInteger.h"

namespace Render::Walk {

using Effect::EffectBase;

std::shared_ptr<Edit::Object> activeObject(const Edit::Scene& scene, std::int32_t layer, std::int32_t frame,
                                           bool (*mediaTest)(std::uint8_t)) {
    const Edit::LayerLane& lane = scene.getLayerLane(layer);
    if (lane.layer && lane.layer->hide) return nullptr;
    std::shared_ptr<Edit::Object> object = lane.findObject(frame);
    if (!object || object->effects.empty()) return nullptr;
    const EffectBase& first = *object->effects.front();
    // A filter object lives while any of its effects is enabled; any other object depends on its
    // first effect alone.
    if (first.kind == EffectBase::kFilter) {
        const bool anyEnabled =
            std::any_of(object->effects.begin(), object->effects.end(), [](const auto& e) { return !e->disable; });
        if (!anyEnabled) return nullptr;
    } else if (first.disable) {
        return nullptr;
    }
    if (!mediaTest(first.media)) return nullptr;
    return object;
}

std::int32_t layerCountOf(const Edit::Object& object) {
    EffectBase& first = *object.effects.front();
    try {
        const Effect::EffectItemInteger* range = first.getLayerRange();
        // Running out of memory must not pass for a missing range, so it is rethrown before the
        // general handler.
        return range ? range->value : 0;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // An effect without a layer range acts on its own layer only.
        return -1;
    }
}

// On layer 3, a count of 2 gives 5, 0 gives 1000003 and a negative count gives 3. The sum is
// 64-bit, so a huge count is capped at INT32_MAX.
std::int32_t lastLayerOfControl(const Edit::Object& object) {
    const std::int32_t count = layerCountOf(object);
    if (count < 0) return object.layer;
    // A file may hold any count: the range then reaches the last layer rather than wrapping below the first.
    const std::int64_t last = std::int64_t(object.layer) + (count == 0 ? kAllLayers : count);
    return static_cast<std::int32_t>(std::min<std::int64_t>(last, INT32_MAX));
}

std::int32_t lastLayerOfRange(const Edit::Object& object) {
    return object.controlsLayers ? lastLayerOfControl(object) : object.layer;
}

}  // namespace Render::Walk
