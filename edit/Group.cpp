#include "edit/Group.h"

#include "edit/LayerLane.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"

namespace Edit {

Group::Group() : members(8) { members.max_load_factor(1.0f); }

std::vector<std::shared_ptr<Object>> Group::getObjectList(const std::shared_ptr<Group>& group,
                                                          const LayerObjectManager& manager) {
    std::vector<std::shared_ptr<Object>> result;
    if (!group) return result;
    result.reserve(group->members.size());
    for (Object* member : group->members) {
        if (member->layer == -1) continue;
        std::shared_ptr<Object> found =
            manager.getLayerLane(member->layer).findNearestObject(member->start, member->start);
        // Only the member itself: a lane that is not yet brought up to date may answer with a neighbour.
        if (found.get() == member) result.push_back(std::move(found));
    }
    return result;
}

}  // namespace Edit
