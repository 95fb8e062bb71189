#pragma once
// Edit::Group: a set of objects that the user grouped. Members hold the group through their group field,
// so the group lives as long as one member does; the group's set holds plain pointers to its members (an
// object leaves the set when it leaves the group or is destroyed). Main thread only.

#include <memory>
#include <unordered_set>
#include <vector>

namespace Edit {

class Object;
class LayerObjectManager;

class Group {
public:
    Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // The members that are on the timeline, as the lanes hold them (set order); empty for no group.
    static std::vector<std::shared_ptr<Object>> getObjectList(const std::shared_ptr<Group>& group,
                                                              const LayerObjectManager& manager);

    std::unordered_set<Object*> members;
};

}  // namespace Edit
