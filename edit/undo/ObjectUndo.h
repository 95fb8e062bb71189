#pragma once
// The undo changes of an object, each one aspect of Edit::Object that an undo record
// (Undo::UndoItemTemplate<Edit::Object, Change>) captures before and after a step and writes back:
// frames, layer and name; presence on the timeline; section points; group; effect list; flags; the layer
// range of a controlling first effect. Main thread only, inside an edit section.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace Edit {

class Group;
class Object;
class UpdateSection;

// Layer, start, end, name and the section points. The points are compared only when their count stayed:
// a change of the count is the section record's business.
struct ObjectUndoUpdate {
    std::int32_t layer = -1;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::wstring name;
    std::unique_ptr<std::vector<std::int32_t>> sections;  // only when the object has points

    void capture(const Object& object);
    void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
    static bool commit(ObjectUndoUpdate& before, ObjectUndoUpdate& after);
};

// The layer the object stands on; -1 for off the timeline.
struct ObjectUndoCreateDelete {
    std::int32_t layer = -1;

    void capture(const Object& object);
    void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
    static bool commit(ObjectUndoCreateDelete& before, ObjectUndoCreateDelete& after);
};

struct ObjectUndoSection {
    std::vector<std::int32_t> sections;

    void capture(const Object& object);
    void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
    static bool commit(ObjectUndoSection& before, ObjectUndoSection& after);
};

struct ObjectUndoGroup {
    std::shared_ptr<Group> group;

    void capture(const Object& object);
    void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
    static bool commit(ObjectUndoGroup& before, ObjectUndoGroup& after);
};

// The effect list (the instances themselves) and the controls-layers flag that follows its first effect.
struct ObjectUndoEffect {
    std::vector<std::shared_ptr<Effect::EffectBase>> effects;
    std::uint8_t controlsLayers = 0;

    void capture(const Object& object);
    void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
    static bool commit(ObjectUndoEffect& before, ObjectUndoEffect& after);
};

struct ObjectUndoFlag {
    std::uint8_t clipping = 0;
    std::uint8_t camera = 1;
    std::uint8_t groupControl = 1;

    void capture(const Object& object);
    void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
    static bool commit(ObjectUndoFlag& before, ObjectUndoFlag& after);
};

// The value of the layer-range item of the first effect (an effect without one throws "not implement.").
struct ObjectUndoLayerRange {
    std::int32_t layerRange = 0;

    void capture(const Object& object);
    void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
    static bool commit(ObjectUndoLayerRange& before, ObjectUndoLayerRange& after);
};

}  // namespace Edit
