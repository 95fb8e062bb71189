#pragma once
// Edit::LayerLane: one layer of a scene: its objects ordered by start frame (they never overlap, so their
// ends ascend too), its layer settings and the frame ranges of its layer-controlling objects.
//
// Changes only mark the lane dirty; Edit::LayerObjectManager::updateLayerLanes brings it back into order
// when the edit section closes, so the searches below (bisections) always see an ordered lane. The render
// threads use the searches and the control ranges under the shared edit lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "edit/Layer.h"

namespace Edit {

class Object;

class LayerLane {
public:
    using ObjectList = std::vector<std::shared_ptr<Object>>;
    using Iterator = ObjectList::const_iterator;

    // The frames of a layer-controlling object and how many layers below it acts on (1000000 for all).
    struct ControlRange {
        std::int32_t start = 0;
        std::int32_t end = 0;
        std::int32_t layerCount = 0;
    };
    static constexpr std::int32_t kAllLayers = 1000000;

    // An empty lane with fresh default settings of that index.
    explicit LayerLane(std::int32_t index);
    LayerLane(const LayerLane&) = delete;
    LayerLane& operator=(const LayerLane&) = delete;

    // The first object whose end >= frame, or end().
    Iterator lowerBoundEnd(std::int32_t frame) const;
    // The first object whose start > frame, or end().
    Iterator upperBoundStart(std::int32_t frame) const;
    // The object covering the frame (start <= frame <= end), or empty.
    std::shared_ptr<Object> findObject(std::int32_t frame) const;
    // Of the objects meeting from .. to, the first one nearest (by its start or its end) to the middle.
    std::shared_ptr<Object> findNearestObject(std::int32_t from, std::int32_t to) const;
    // Erases every entry of the object; the flags stay as they are.
    void removeObject(const Object* object);
    // The old settings get index -1; the lane gets fresh default settings of its index, which it returns.
    std::shared_ptr<Layer> resetLayer();

    // The position of the lane in its scene; -1 for the shared empty lane.
    std::int32_t index() const { return laneIndex_; }

    ObjectList objects;
    std::uint8_t orderDirty = 0;       // an object was added or its frames changed: sort
    std::uint8_t membershipDirty = 0;  // an object may have left: drop entries of other layers
    std::uint8_t rangesDirty = 0;      // a layer-controlling object changed: rebuild the control ranges

private:
    // Beside the flags, so that the update's look at a lane that did not change reads one cache line.
    std::uint8_t noted_ = 0;    // changed_ or leaving_ names objects
    std::int32_t lastEnd_ = 0;  // the end of the last object, as of the lane's last update

public:
    std::shared_ptr<Layer> layer;  // never empty
    std::vector<ControlRange> controlRanges;

private:
    friend class LayerObjectManager;

    // The manager's own changes name the objects concerned, so that the update can put just those in
    // place instead of sorting and filtering the whole lane (the dirty flags above still ask for the whole
    // passes, for changes made without naming the object).
    void noteChanged(const Object* object) {
        changed_.push_back(object);
        noted_ = 1;
    }
    void noteLeaving(const Object* object) {
        leaving_.push_back(object);
        noted_ = 1;
    }
    bool needsUpdate() const { return (noted_ | orderDirty | membershipDirty | rangesDirty) != 0; }
    // The update of one lane as the index it stands at.
    void update(std::int32_t index);
    void sortAll();
    void placeNoted();

    std::int32_t laneIndex_;
    // Compared as addresses only; an object is looked at only once it is found in the lane.
    std::vector<const Object*> changed_;
    std::vector<const Object*> leaving_;
};

}  // namespace Edit
