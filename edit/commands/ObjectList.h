#pragma once
// Edit::ObjectList: a list of detached objects (shared objects that stand in no lane) with the bounds of
// the whole list. The object clipboard of the edit service, the duplicate command's temporary copies and a
// several-object alias file read into memory are object lists; the list creator places one into a scene.
//
// The range is computed on demand (computeRange) and dropped again by the creator, so that the next
// placement sees the list as it is then. Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "edit/ObjectRange.h"

namespace Edit {

class Object;

class ObjectList {
public:
    // The bounds of the objects as they are now (kept until resetRange or clear).
    const ObjectRange& computeRange();
    // The bounds computed last; computeRange must have run since the list last changed.
    const ObjectRange& getRange() const { return *range_; }
    bool hasRange() const { return range_.has_value(); }
    void resetRange() { range_.reset(); }

    // Appends a detached copy of the object (Edit::Object::pushClone: new id, same group pointer).
    void pushClone(const std::shared_ptr<Object>& source);
    void clear();
    bool empty() const { return objects.empty(); }
    std::size_t size() const { return objects.size(); }

    std::vector<std::shared_ptr<Object>> objects;

private:
    std::optional<ObjectRange> range_;
};

}  // namespace Edit
