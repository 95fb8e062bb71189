#pragma once
// Edit::LayerObjectManager: the timeline part of a scene: its lanes (lane i is layer i), the highest lane
// that holds an object and the scene length, and the rules by which objects are placed, moved, removed
// and resized.
//
// Changes only mark lanes dirty; updateLayerLanes, run once by the closing edit section (or by a file
// reader when it is done), sorts the marked lanes, drops objects that left them and rebuilds their control
// ranges. Lookups outside the lanes answer with one shared empty lane, which is never written.
//
// Removing an object has no operation of its own: the caller records undo, clears its selected mark and
// calls detachObject (layer -1, lane marked); the update then drops it from its lane.
//
// Main thread only, inside an edit section; the render threads use getLayerLane, the lane searches, the
// control ranges, lastUsedLayer and length under the shared edit lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/LayerLane.h"

namespace Edit {

class Object;
class Layer;

class LayerObjectManager {
public:
    using ObjectPtr = std::shared_ptr<Object>;

    // The highest layer an object may stand on (10000 layers). The file readers refuse what lies beyond
    // it, so that a damaged file cannot make millions of lanes; everything that places or moves objects
    // keeps to it as well, so that whatever is saved opens again.
    static constexpr std::int32_t kMaxLayer = 9999;

    // One empty lane for layer 0.
    LayerObjectManager();
    // Virtual: a value lookup asks whether the manager is a scene (for its frame rate).
    virtual ~LayerObjectManager();
    LayerObjectManager(const LayerObjectManager&) = delete;
    LayerObjectManager& operator=(const LayerObjectManager&) = delete;

    // The lane of the layer, or the shared empty lane for an index outside the lanes.
    const LayerLane& getLayerLane(std::int32_t layer) const;
    // The lane to change, or null for an index outside the lanes.
    LayerLane* findLayerLane(std::int32_t layer);
    // The lane that stands for every layer outside the lanes: no objects, default settings of index -1.
    static const LayerLane& emptyLane();
    std::int32_t getLaneCount() const { return static_cast<std::int32_t>(lanes.size()); }

    // Appends lanes until the lane of the index exists; nothing for an existing or negative index.
    void ensureLayer(std::int32_t layer);
    // A new object on the layer with the named effect. When the effect cannot be set the object is taken
    // off again and the error passes on. A layer below 0 or beyond kMaxLayer throws "invalid layer index.".
    ObjectPtr createObject(const std::wstring& effectName, std::int32_t layer, std::int32_t start, std::int32_t end);
    // A new object without effects on the layer (the file readers fill it); layers as for createObject.
    ObjectPtr createEmptyObject(std::int32_t layer, std::int32_t start, std::int32_t end);
    // Moves the object to the layer (its old lane drops it at the update); a layer below 0 or beyond
    // kMaxLayer throws "invalid layer index." and leaves the object where it was.
    void setObjectLayer(const ObjectPtr& object, std::int32_t layer);
    // Takes the object off the timeline: layer -1, its lane marked so that the update drops it.
    void detachObject(Object& object);
    // Marks the object's lane for sorting (and its control ranges when it controls layers) after its frames
    // changed.
    void markObjectChanged(const Object& object);

    // Moves the lane at `from` to `to`, the lanes between one place toward `from`, with their settings and
    // objects. False, changing nothing, for an equal pair or an index outside the lanes.
    bool moveLayer(std::int32_t from, std::int32_t to);
    // Opens a layer at the index: the lane at `from` (by default the first unused one, last used layer + 1)
    // moves there, the lanes between moving one place toward `from`, and takes the given settings (or
    // fresh default ones). Returns its settings. Given the lane deleteLayer returned, it undoes that
    // deletion exactly, every other lane back in its place.
    std::shared_ptr<Layer> insertLayer(std::int32_t index, std::shared_ptr<Layer> settings, std::int32_t from = -1);
    // Whether opening a layer at the index keeps every object and every non-default layer within
    // kMaxLayer: false when the last allowed lane would have to move down and holds either.
    bool canInsertLayer(std::int32_t index) const;
    // Empties the lane (its objects get layer -1), moves it to `to` (by default the last used layer, which
    // closes the gap; a layer beyond the last used one stays where it is) and gives it fresh settings.
    // Returns where the emptied lane stands, or -1 for an index outside the lanes. The caller records undo
    // first and marks the lanes.
    std::int32_t deleteLayer(std::int32_t index, std::int32_t to = -1);
    // Every object off the timeline, one empty lane 0, updated.
    void clear();
    // Brings the marked lanes into order and recomputes lastUsedLayer and length.
    void updateLayerLanes();
    // For the control ranges of the lanes above the layer that reach it and meet from .. to:
    // function(start, end, whether the range ends exactly at this layer).
    void forEachControlRange(std::int32_t layer, std::int32_t from, std::int32_t to,
                             const std::function<void(std::int32_t, std::int32_t, bool)>& function) const;

    // Lengths (the section points keep their relative places):
    // The object gets `frames` frames, stopping before the next object of its lane.
    void setObjectLength(Object& object, std::int32_t frames);
    // Section i gets `length` frames (at least 1); with keepEnd a shortening keeps the end and moves the
    // start instead.
    void setSectionLength(Object& object, std::int32_t section, std::int32_t length, bool keepEnd);
    // New frames with the points scaled to fit; throws "invalid object range" (object unchanged) when
    // the points cannot be fitted.
    void updateObjectFrameSection(Object& object, std::int32_t start, std::int32_t end);
    // Fits an object without points to `frames` frames, moving its start or its end without running into
    // its neighbours. Marks nothing: the callers set their section's flags.
    void fitObjectLength(Object& object, std::int32_t frames, bool moveStart);

    std::int32_t lastUsedLayer = 0;  // highest lane holding an object, as of the last update
    std::int32_t length = 0;         // highest end frame of all objects, as of the last update
    std::vector<std::unique_ptr<LayerLane>> lanes;

private:
    ObjectPtr placeNewObject(std::int32_t layer, std::int32_t start, std::int32_t end, const char* place);
};

}  // namespace Edit
