#pragma once
// Edit::Object: one object of the timeline: its frame range, its section points, its effect list (the
// Edit::EffectManager part), its group and its flags.
//
// Points and sections: point 0 is the start s, points 1..k are s + sections[n - 1] (offsets from the start,
// strictly ascending, strictly inside the object), point k + 1 is the end e (inclusive). Section i runs
// from point i to point i + 1, so an object has k + 1 sections; every number item of its effects holds one
// value per point, which the operations here keep in step.
//
//     s        p1          p2        e
//     |---0----|-----1-----|----2----|      findSection(f) = points 1..k at or before f
//
// Objects are made with make_shared and handled by shared pointer everywhere (lanes, selection, focus,
// undo records). Changed on the main thread inside an edit section (or while detached); the render
// threads read them under the shared edit lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edit/EffectManager.h"
#include "effect/EffectItem.h"
#include "effect/FrameContext.h"

namespace Edit {

class Group;
class LayerObjectManager;

class Object final : public EffectManager {
public:
    // A value snapshot: per number item a value (and a section index, or none) that new or reset points take.
    using Snapshot = Effect::PreparedValues;

    // An empty object that takes the next id. Objects start detached (layer -1).
    explicit Object(EffectRegistry* registry = EffectRegistry::instance());
    // Leaves its group first.
    ~Object();

    // The frame of point n (0 the start, k + 1 and beyond the end).
    std::int32_t getPointFrame(std::int32_t n) const;
    // The point standing exactly at the frame (0 the start, k + 1 the end, which wins when the two meet);
    // -1 when the frame lies between points.
    std::int32_t pointAtFrame(std::int32_t frame) const;
    // The length of section i: the distance between its two points.
    std::int32_t getSectionLength(std::int32_t i) const;
    std::int32_t getSectionPointCount() const { return static_cast<std::int32_t>(sections.size()); }

    // The section of a frame: how many points 1..k stand at or before it.
    std::int32_t findSection(std::int32_t frame) const;
    // Whether a point may stand exactly at the frame (not on another point, the start or the end).
    bool canInsertSection(std::int32_t frame) const;
    // Whether insertSection at the frame would add a point.
    bool canAddSection(std::int32_t frame) const;
    // Adds a point at the frame, or in the next section that has room; the items insert a value from the
    // snapshot (their own rule without one).
    void insertSection(std::int32_t frame, const Snapshot* snapshot);
    // Removes point n (1 <= n <= k) and its item values; other n do nothing.
    void removeSection(std::int32_t n);

    // Cuts the object at the frame into left (up to frame - 1) and right (from frame); both are filled here,
    // the caller places them. False when frame <= start or frame > end.
    bool split(std::int32_t frame, Object& left, Object& right, const LayerObjectManager& scene) const;
    // Joins `following` onto `preceding`, which then runs to following's end with a point where following
    // began. False unless they stand directly one after the other on one layer.
    static bool mergeInto(const Object& following, Object& preceding);

    // The number items' values at a frame (the value their movement gives there; with interpolate, the
    // time-controlled modes give the straight line between their two stored values).
    Snapshot getItemValues(const LayerObjectManager& scene, std::int32_t frame, bool interpolate) const;
    // The number items' stored values at point n, taken as of sectionSource's point count, keyed by this
    // object's items or by the items at the same places of keyObject.
    Snapshot getPointValues(const Object& sectionSource, std::int32_t n, const Object* keyObject) const;

    // The frames the effect items compute with (a view of this object; valid while it is unchanged).
    Effect::ObjectFrames getObjectFrames() const;
    // Where a frame (and a fractional time) lies within the sections: index, count, time into the section,
    // its length (at least 1) and the position in the whole object.
    Render::SectionTime getSectionTime(std::int32_t frame, double time) const;

    // Group membership.
    void joinGroup(const std::shared_ptr<Group>& newGroup);
    void leaveGroup();

    // Appends a detached copy of source (new id, fresh effect copies, same group pointer without joining
    // its member set, transient fields clear).
    static void pushClone(std::vector<std::shared_ptr<Object>>& list, const std::shared_ptr<Object>& source);
    // Copies the kept fields of source (flags, layer, name, frames, points, effect copies); not the id, the
    // group or the transient fields.
    void copyFrom(const Object& source);
    // Whether the first effect is the filter object, which applies the filters after it to the layers
    // above instead of drawing anything of its own.
    bool isFilterObject() const;

    // The id the next object will get.
    static std::uint64_t peekNextId();

    std::shared_ptr<Group> group;
    const std::uint64_t id;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::vector<std::int32_t> sections;  // section point offsets from start
    std::int32_t layer = -1;             // the lane that holds the object; -1 when off the timeline
    std::uint8_t clipping = 0;
    std::uint8_t camera = 1;
    std::uint8_t groupControl = 1;
    std::wstring name;
    std::uint8_t selected = 0;  // transient: in its scene's selection
    std::uint8_t related = 0;   // transient: a trim's touching neighbour, whose other edge follows

protected:
    std::uint32_t effectSectionCount() const override { return static_cast<std::uint32_t>(sections.size()) + 1; }

private:
    // Calls f(item) for every item of every effect, in list order.
    template <typename F>
    void forEachItem(F&& f) const;
};

}  // namespace Edit
