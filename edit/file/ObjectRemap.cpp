/*
 * Keeps two independent maps, one numbering existing groups by address without owning them, the
 * other sharing ownership of groups made for numbers until clear.
 */
#include "edit/file/ObjectRemap.h"

#include "edit/Group.h"

namespace Edit {

ObjectRemap::ObjectRemap() : groupNumbers(8), newGroups(8) {
    groupNumbers.max_load_factor(1.0f);
    newGroups.max_load_factor(1.0f);
}

std::uint32_t ObjectRemap::getGroupNumber(const Group* group) {
    // Two groups asked for as A, B, A get 1, 2, 1.
    const auto [entry, added] = groupNumbers.try_emplace(group, nextNumber);
    if (added) ++nextNumber;
    return entry->second;
}

std::shared_ptr<Group> ObjectRemap::findOrCreateGroup(std::uint32_t number) {
    if (number == 0) return nullptr;
    std::shared_ptr<Group>& group = newGroups[number];
    // Assigns through the reference into the map's slot, so later requests find this group.
    if (!group) group = std::make_shared<Group>();
    return group;
}

void ObjectRemap::clear() {
    groupNumbers.clear();
    newGroups.clear();
    nextNumber = 1;
}

}  // namespace Edit
