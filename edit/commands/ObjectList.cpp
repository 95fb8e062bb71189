/*
 * Builds the list's cached bounds on request and drops them when objects are cloned in or cleared.
 */
#include "edit/commands/ObjectList.h"

#include "edit/Object.h"

namespace Edit {

const ObjectRange& ObjectList::computeRange() {
    // Replaces a range already held, so direct edits to objects count too.
    range_.emplace(objects);
    return *range_;
}

void ObjectList::pushClone(const std::shared_ptr<Object>& source) {
    Object::pushClone(objects, source);
    range_.reset();
}

void ObjectList::clear() {
    objects.clear();
    range_.reset();
}

}  // namespace Edit
