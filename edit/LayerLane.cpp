#include "edit/LayerLane.h"

#include <algorithm>
#include <cstdlib>

#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"

namespace Edit {

namespace {

// Beyond this many named objects a whole sort is cheaper than placing them one by one.
constexpr std::size_t kPlaceLimit = 16;

bool startsBefore(const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b) {
    // Equal starts only come from one object listed twice (moved away and back before an update); ordering
    // them by address puts such entries side by side.
    return a->start != b->start ? a->start < b->start : std::less<const Object*>()(a.get(), b.get());
}

// The number of layers below that a layer-controlling object acts on; -1 when its first effect names none.
std::int32_t controlledLayers(const Object& object) {
    if (object.effects.empty()) return -1;
    try {
        const Effect::EffectItemInteger* range = object.effects[0]->getLayerRange();
        const std::int32_t value = range ? range->value : 0;
        return value == 0 ? LayerLane::kAllLayers : value;
    } catch (const std::exception&) {
        // An effect that claims to control layers without a layer range: it controls none.
        return -1;
    }
}

}  // namespace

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
        const std::int64_t distance = std::min(std::llabs((*it)->end - middle), std::llabs((*it)->start - middle));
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

void LayerLane::sortAll() {
    std::sort(objects.begin(), objects.end(), startsBefore);
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}

// Takes the named objects out (dropping those that left the lane, and second entries of one object) and
// puts the ones that stay back at their place; the others did not change, so the lane stays ordered.
// Finding an entry compares addresses only: no object but the named ones is read.
void LayerLane::placeNoted() {
    ObjectList moving;
    const auto takeOut = [&](const Object* object, bool changed) {
        for (auto it =
                 std::find_if(objects.begin(), objects.end(), [object](const auto& e) { return e.get() == object; });
             it != objects.end();
             it = std::find_if(it, objects.end(), [object](const auto& e) { return e.get() == object; })) {
            if (object->layer != laneIndex_) {
                it = objects.erase(it);
            } else if (changed) {
                if (std::find(moving.begin(), moving.end(), *it) == moving.end()) moving.push_back(*it);
                it = objects.erase(it);
            } else {
                ++it;
            }
        }
    };
    for (const Object* object : leaving_) takeOut(object, false);
    for (const Object* object : changed_) takeOut(object, true);
    for (std::shared_ptr<Object>& object : moving) {
        const auto at = std::upper_bound(objects.begin(), objects.end(), object, startsBefore);
        objects.insert(at, std::move(object));
    }
}

void LayerLane::update(std::int32_t index) {
    laneIndex_ = index;
    const bool noted = !changed_.empty() || !leaving_.empty();
    const bool whole = orderDirty || changed_.size() > kPlaceLimit || leaving_.size() > kPlaceLimit;
    if (membershipDirty || (whole && !leaving_.empty()))
        std::erase_if(objects, [index](const std::shared_ptr<Object>& object) { return object->layer != index; });
    if (whole) {
        sortAll();
    } else if (noted) {
        placeNoted();
    }
    membershipDirty = 0;
    orderDirty = 0;
    changed_.clear();
    leaving_.clear();
    noted_ = 0;
    if (rangesDirty) {
        controlRanges.clear();
        for (const std::shared_ptr<Object>& object : objects) {
            if (!object->controlsLayers) continue;
            const std::int32_t layers = controlledLayers(*object);
            if (layers >= 0) controlRanges.push_back({object->start, object->end, layers});
        }
        rangesDirty = 0;
    }
    lastEnd_ = objects.empty() ? 0 : objects.back()->end;
}

std::shared_ptr<Layer> LayerLane::resetLayer() {
    layer->index = -1;
    layer = std::make_shared<Layer>(laneIndex_);
    return layer;
}

}  // namespace Edit
