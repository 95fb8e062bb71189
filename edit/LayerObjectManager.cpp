/*
 * Keeps objects in the lanes of a timeline and works out their frames when an object or a section
 * changes length. A change takes two steps: the operation edits the object or shifts lanes and
 * notes the object on its lane, and updateLayerLanes later orders the noted lanes and derives
 * lastUsedLayer and length anew. In between, a lane may list an object that has left it, so the
 * object's own layer number decides where it stands. The resizing code finds neighbours by
 * bisection, so it needs lanes updated since objects were last added or moved.
 */
#include "edit/LayerObjectManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/file/IniValueCheck.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "system/Exception.h"

namespace Edit {

namespace {

// Offsets scaled by ratio, each at least one frame after the previous one and at most `limit` less the
// offsets still to follow. Kept in 64 bits: near the last frame the single-precision product can round
// past the 32-bit range, which would throw a point back to the start.
std::vector<std::int64_t> scaleOffsets(const std::vector<std::int32_t>& from, float ratio, std::int64_t limit) {
    // The spacing wins over the limit. Offsets 1, 2, 3 at ratio 0.1 all truncate to 0 and come out
    // as 1, 2, 3 again.
    std::vector<std::int64_t> offsets(from.size());
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const double product = std::trunc(static_cast<double>(static_cast<float>(from[i]) * ratio));
        // With three points and limit 100 the caps are 98, 99 and 100.
        const std::int64_t most = limit - static_cast<std::int64_t>(from.size() - 1 - i);
        previous = std::max(previous + 1, static_cast<std::int64_t>(std::min(product, static_cast<double>(most))));
        offsets[i] = previous;
    }
    return offsets;
}

void storeOffsets(std::vector<std::int32_t>& sections, const std::vector<std::int64_t>& offsets) {
    for (std::size_t i = 0; i < offsets.size(); ++i) sections[i] = static_cast<std::int32_t>(offsets[i]);
}

}  // namespace

LayerObjectManager::LayerObjectManager() { lanes.push_back(std::make_unique<LayerLane>(0)); }

LayerObjectManager::~LayerObjectManager() = default;

const LayerLane& LayerObjectManager::emptyLane() {
    static const LayerLane lane(-1);
    return lane;
}

const LayerLane& LayerObjectManager::getLayerLane(std::int32_t layer) const {
    if (layer < 0 || layer >= getLaneCount()) return emptyLane();
    return *lanes[static_cast<std::size_t>(layer)];
}

LayerLane* LayerObjectManager::findLayerLane(std::int32_t layer) {
    if (layer < 0 || layer >= getLaneCount()) return nullptr;
    return lanes[static_cast<std::size_t>(layer)].get();
}

void LayerObjectManager::ensureLayer(std::int32_t layer) {
    if (layer < 0) return;
    // Lanes are owned through pointers, so growing the vector moves no lane and a reference to one
    // stays valid.
    lanes.reserve(static_cast<std::size_t>(layer) + 1);
    while (getLaneCount() <= layer) lanes.push_back(std::make_unique<LayerLane>(getLaneCount()));
}

LayerObjectManager::ObjectPtr LayerObjectManager::placeNewObject(std::int32_t layer, std::int32_t start,
                                                                 std::int32_t end, const char* place) {
    // Checked before ensureLayer, so a refused index adds no lanes.
    if (layer < 0 || layer > kMaxLayer) throw System::Exception::fromMessage(place, "invalid layer index.", nullptr);
    ensureLayer(layer);
    LayerLane& lane = *lanes[static_cast<std::size_t>(layer)];
    auto object = std::make_shared<Object>();
    object->start = start;
    object->end = end;
    object->layer = layer;
    // The entry goes to the back whatever its start; the note lets the next update put it in its
    // place.
    lane.objects.push_back(object);
    lane.noteChanged(object.get());
    return object;
}

LayerObjectManager::ObjectPtr LayerObjectManager::createObject(const std::wstring& effectName, std::int32_t layer,
                                                               std::int32_t start, std::int32_t end) {
    ObjectPtr object = placeNewObject(layer, start, end, "Edit::LayerObjectManager::createObject");
    try {
        object->setEffectByName(effectName);
    } catch (const std::exception& error) {
        // Erased at once instead of at the update. The address noted by placeNewObject stays
        // behind, but the update only compares it with the lane's entries.
        lanes[static_cast<std::size_t>(layer)]->removeObject(object.get());
        object->layer = -1;
        throw std::runtime_error(error.what());
    }
    if (object->controlsLayers) lanes[static_cast<std::size_t>(layer)]->rangesDirty = 1;
    return object;
}

LayerObjectManager::ObjectPtr LayerObjectManager::createEmptyObject(std::int32_t layer, std::int32_t start,
                                                                    std::int32_t end) {
    ObjectPtr object = placeNewObject(layer, start, end, "Edit::LayerObjectManager::createEmptyObject");
    // Marked without a look at controlsLayers: the caller fills the object later, so whether it
    // controls layers is not settled yet.
    lanes[static_cast<std::size_t>(layer)]->rangesDirty = 1;
    return object;
}

void LayerObjectManager::setObjectLayer(const ObjectPtr& object, std::int32_t layer) {
    if (layer < 0 || layer > kMaxLayer)
        throw System::Exception::fromMessage("Edit::LayerObjectManager::setObjectLayer", "invalid layer index.",
                                             nullptr);
    ensureLayer(layer);
    // The old lane has to be looked up before layer is overwritten. A detached object has layer
    // -1, finds no old lane and is simply added. Moving to the same layer lists the object twice
    // until the update merges both entries into one.
    if (LayerLane* old = findLayerLane(object->layer)) {
        old->noteLeaving(object.get());
        if (object->controlsLayers) old->rangesDirty = 1;
    }
    object->layer = layer;
    LayerLane& lane = *lanes[static_cast<std::size_t>(layer)];
    if (object->controlsLayers) lane.rangesDirty = 1;
    lane.objects.push_back(object);
    lane.noteChanged(object.get());
}

// The lane's entry shares ownership until the update, so the object survives this call even if
// nothing else holds it. The layer is cleared last because it is what finds the lane.
void LayerObjectManager::detachObject(Object& object) {
    if (LayerLane* lane = findLayerLane(object.layer)) {
        lane->noteLeaving(&object);
        if (object.controlsLayers) lane->rangesDirty = 1;
    }
    object.layer = -1;
}

// A lane without a mark keeps the end frame of its last update, so a resize that skipped this call
// would leave the scene length stale.
void LayerObjectManager::markObjectChanged(const Object& object) {
    if (LayerLane* lane = findLayerLane(object.layer)) {
        lane->noteChanged(&object);
        if (object.controlsLayers) lane->rangesDirty = 1;
    }
}

// moveLayer(2, 5):  0 1 [A] B C D 6  ->  0 1 B C D [A] 6
bool LayerObjectManager::moveLayer(std::int32_t from, std::int32_t to) {
    const std::int32_t count = getLaneCount();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) return false;
    // The lane travels by swaps of neighbours: from 2 to 5 it changes places with 3, 4 and 5 in
    // turn, each of which ends one place nearer to 2.
    const std::int32_t step = to > from ? 1 : -1;
    std::vector<Object*> toJ;
    for (std::int32_t i = from; i != to; i += step) {
        const std::int32_t j = i + step;
        std::unique_ptr<LayerLane>& a = lanes[static_cast<std::size_t>(i)];
        std::unique_ptr<LayerLane>& b = lanes[static_cast<std::size_t>(j)];
        std::swap(a, b);
        // The pointer swap carried both numbers along, so they are swapped back to name the
        // positions again. Control ranges need no rebuild, because they count layers relative to
        // their own lane.
        std::swap(a->layer->index, b->layer->index);
        std::swap(a->laneIndex_, b->laneIndex_);
        // Entries of objects that already left a lane (they wait for the update) keep their own layer. An
        // object moved between these two lanes is listed in both, so the lane its layer names is decided
        // before either is relabelled.
        toJ.clear();
        // Relabelling here at once could be undone: an object moved from j to i before the update
        // is in both lists, would become j here and i again in the next loop.
        for (const ObjectPtr& object : b->objects)
            if (object->layer == i) toJ.push_back(object.get());
        for (const ObjectPtr& object : a->objects)
            if (object->layer == j) object->layer = i;
        for (Object* object : toJ) object->layer = j;
    }
    return true;
}

std::shared_ptr<Layer> LayerObjectManager::insertLayer(std::int32_t index, std::shared_ptr<Layer> settings,
                                                       std::int32_t from) {
    // With lastUsedLayer 4 and index 2, lane 5 is taken: it moves to 2, and lanes 2 to 4 become 3
    // to 5. lastUsedLayer dates from the last update.
    const std::int32_t free = from >= 0 ? from : lastUsedLayer + 1;
    ensureLayer(free);
    LayerLane& target = *lanes[static_cast<std::size_t>(moveLayer(free, index) ? index : free)];
    if (!settings) return target.resetLayer();
    if (target.layer != settings) {
        target.layer->index = -1;
        target.layer = std::move(settings);
    }
    return target.layer;
}

bool LayerObjectManager::canInsertLayer(std::int32_t index) const {
    if (index < 0 || index > kMaxLayer) return false;
    // With fewer than 10000 lanes this is the shared empty lane, so the answer is true.
    const LayerLane& last = getLayerLane(kMaxLayer);
    return last.objects.empty() && (!last.layer || last.layer->isDefault());
}

std::int32_t LayerObjectManager::deleteLayer(std::int32_t index, std::int32_t to) {
    LayerLane* lane = findLayerLane(index);
    if (!lane) return -1;
    // An object already moved to another layer but still listed here keeps its new layer.
    for (const ObjectPtr& object : lane->objects)
        if (object->layer == index) object->layer = -1;
    lane->objects.clear();
    lane->controlRanges.clear();
    // A layer beyond the last used one holds nothing: there is no gap to close.
    if (to < 0) to = index < lastUsedLayer ? lastUsedLayer : index;
    ensureLayer(to);
    // With lastUsedLayer 5, deleting layer 2 sends the emptied lane to 5 and turns lanes 3 to 5
    // into 2 to 4. The returned 5 is the `from` with which insertLayer reverses this.
    const std::int32_t emptied = moveLayer(index, to) ? to : index;
    lanes[static_cast<std::size_t>(emptied)]->resetLayer();
    return emptied;
}

void LayerObjectManager::clear() {
    // Objects and settings are shared and can outlive the lanes, so they are cut loose before the
    // lanes go.
    for (const auto& lane : lanes)
        for (const ObjectPtr& object : lane->objects) object->layer = -1;
    for (const auto& lane : lanes) lane->layer->index = -1;
    lanes.clear();
    lanes.push_back(std::make_unique<LayerLane>(0));
    updateLayerLanes();
}

void LayerObjectManager::updateLayerLanes() {
    // A lastUsedLayer of 0 can mean that only layer 0 holds objects or that no layer does.
    lastUsedLayer = 0;
    length = 0;
    for (std::int32_t i = 0; i < getLaneCount(); ++i) {
        LayerLane& lane = *lanes[static_cast<std::size_t>(i)];
        if (lane.needsUpdate() || lane.laneIndex_ != i) lane.update(i);
        if (!lane.objects.empty()) {
            // In an ordered lane without overlaps the last object has the highest end. lastEnd_
            // may be old in a lane that deleteLayer emptied, hence the test for objects first.
            length = std::max(length, lane.lastEnd_);
            lastUsedLayer = i;
        }
    }
}

void LayerObjectManager::forEachControlRange(
    std::int32_t layer, std::int32_t from, std::int32_t to,
    const std::function<void(std::int32_t, std::int32_t, bool)>& function) const {
    const std::int32_t above = std::min(layer, getLaneCount());
    for (std::int32_t i = 0; i < above; ++i) {
        const std::vector<LayerLane::ControlRange>& ranges = lanes[static_cast<std::size_t>(i)]->controlRanges;
        auto it = std::partition_point(ranges.begin(), ranges.end(),
                                       [from](const LayerLane::ControlRange& range) { return range.end < from; });
        for (; it != ranges.end() && it->start <= to; ++it) {
            // A range on lane 2 with layerCount 3 reaches layer 5: asked for layer 5 it is
            // reported with true, for layer 4 with false, for layer 6 not at all.
            const std::int64_t reach = static_cast<std::int64_t>(i) + it->layerCount;
            if (reach >= layer) function(it->start, it->end, reach == layer);
        }
    }
}

// |--a--|--b--|------|   setObjectLength(N): the end moves, the points scale with it.
// |-a-|-b-|--|
void LayerObjectManager::setObjectLength(Object& object, std::int32_t frames) {
    // No end beyond the highest frame a project file holds.
    std::int32_t newEnd = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(object.start) + frames - 1, INT32_MIN, IniValueCheck::kMaxFrame));
    const LayerLane& lane = getLayerLane(object.layer);
    // The first object ending after this one is the next neighbour. At INT32_MAX nothing can be
    // added without overflow, so the search may find the object itself, which the next test rules
    // out.
    const auto next = lane.lowerBoundEnd(object.end == INT32_MAX ? INT32_MAX : object.end + 1);
    if (next != lane.objects.end() && next->get() != &object && newEnd >= (*next)->start) newEnd = (*next)->start - 1;
    if (newEnd == object.end) return;
    // The divisor is at least 1 because an object of one frame has equal start and end.
    const float ratio = static_cast<float>(static_cast<std::int64_t>(newEnd) - object.start) /
                        static_cast<float>(std::max(object.end - object.start, 1));
    // The points stay inside the highest frame a project file holds, even when they keep the end away.
    const std::vector<std::int64_t> offsets =
        scaleOffsets(object.sections, ratio, static_cast<std::int64_t>(IniValueCheck::kMaxFrame) - object.start - 1);
    storeOffsets(object.sections, offsets);
    // The end stays at least one frame past the last point. For frames 100 to 200 with a point at
    // offset 50, asking for 51 frames gives offset 25 and end 150; asking for 1 frame gives offset
    // 1 and end 102.
    const std::int64_t last = offsets.empty() ? 0 : offsets.back();
    object.end = static_cast<std::int32_t>(std::max<std::int64_t>(object.start + 1 + last, newEnd));
    markObjectChanged(object);
}

void LayerObjectManager::setSectionLength(Object& object, std::int32_t section, std::int32_t length, bool keepEnd) {
    const std::int32_t k = object.getSectionPointCount();
    if (section < 0 || section > k) return;
    length = std::max(length, 1);
    const std::int32_t a = object.getPointFrame(section);
    const std::int32_t b = object.getPointFrame(section + 1);
    // With a 100, b 150, end 200 and length 30 the new end is 180, so delta is -20. A following
    // object only cuts growth, since it starts after the old end.
    std::int64_t newEnd = static_cast<std::int64_t>(object.end) - b + a + length;
    const LayerLane& lane = getLayerLane(object.layer);
    const auto next = lane.lowerBoundEnd(object.end == INT32_MAX ? INT32_MAX : object.end + 1);
    if (next != lane.objects.end() && next->get() != &object && newEnd >= (*next)->start)
        newEnd = static_cast<std::int64_t>((*next)->start) - 1;
    newEnd = std::min<std::int64_t>(newEnd, IniValueCheck::kMaxFrame);
    const auto delta = static_cast<std::int32_t>(newEnd - object.end);
    if (delta == 0) return;
    // Points are offsets from the start, so those before this section keep their values. When
    // keepEnd then moves the start by 20, a point at offset 50 becomes 30 and stays on the same
    // frame, while earlier points move with the start.
    for (std::int32_t i = section; i < k; ++i) object.sections[static_cast<std::size_t>(i)] += delta;
    if (keepEnd && delta < 0)
        object.start -= delta;
    else
        object.end += delta;
    markObjectChanged(object);
}

void LayerObjectManager::updateObjectFrameSection(Object& object, std::int32_t start, std::int32_t end) {
    if (end < start)
        throw System::Exception::fromMessage("Edit::LayerObjectManager::updateObjectFrameSection",
                                             "invalid object range", nullptr);
    const auto apply = [&] {
        object.start = start;
        object.end = end;
        markObjectChanged(object);
    };
    // At equal length the points need no scaling, as their offsets follow the start. Neighbours
    // are not checked here; the range is taken as given.
    if (object.sections.empty() || end - start == object.end - object.start) {
        apply();
        return;
    }
    // Smaller spans are tried until the last point lies before the end. Points 98 and 99 of an
    // object 0 to 100, fitted to 0 to 50, first give 49 and 50, which fails; span 49 gives 48 and
    // 49. At span 0 the offsets are 1, 2, 3 and so on, so three points do not fit into 0 to 3.
    for (std::int64_t span = static_cast<std::int64_t>(end) - start; span >= 0; --span) {
        const float ratio = static_cast<float>(span) / static_cast<float>(std::max(object.end - object.start, 1));
        const std::vector<std::int64_t> offsets = scaleOffsets(object.sections, ratio, INT32_MAX);
        if (start + offsets.back() < end) {
            storeOffsets(object.sections, offsets);
            apply();
            return;
        }
    }
    // The points keep their places when nothing fits.
    throw System::Exception::fromMessage("Edit::LayerObjectManager::updateObjectFrameSection", "invalid object range",
                                         nullptr);
}

void LayerObjectManager::fitObjectLength(Object& object, std::int32_t frames, bool moveStart) {
    if (!object.sections.empty()) return;
    // Distance from first to last frame, so 10 frames give 9; zero or negative counts are treated
    // as one frame.
    const std::int32_t target = std::max(frames - 1, 0);
    if (target == object.end - object.start) return;
    const LayerLane& lane = getLayerLane(object.layer);
    if (object.end - object.start < target) {
        if (moveStart) {
            // Without a previous object the start stops at frame 0: no object stands before it.
            std::int32_t newStart = std::max(object.end - target, 0);
            // In an ordered lane this finds the object itself, so the entry before it is the
            // previous neighbour. For 50 to 59 grown to 30 frames the start would be 30; a
            // neighbour ending at 34 makes it 35.
            const auto self = lane.lowerBoundEnd(object.start);
            if (self != lane.objects.begin()) {
                const Object& previous = **(self - 1);
                if (&previous != &object && previous.end >= newStart) newStart = previous.end + 1;
            }
            object.start = newStart;
        } else {
            auto newEnd = static_cast<std::int32_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(object.start) + target, IniValueCheck::kMaxFrame));
            // For 50 to 59 grown to 30 frames the end would be 79; a next object starting at 70
            // makes it 69.
            const auto next = lane.upperBoundStart(object.end);
            if (next != lane.objects.end() && next->get() != &object && (*next)->start <= newEnd)
                newEnd = (*next)->start - 1;
            object.end = newEnd;
        }
    } else if (moveStart) {
        // Shrinking stays inside the object's old frames, so no neighbour has to be looked up.
        object.start = object.end - target;
    } else {
        object.end = object.start + target;
    }
    // The lane learns which object changed (the scene length follows its end).
    markObjectChanged(object);
}

}  // namespace Edit
