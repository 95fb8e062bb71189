#pragma once
// Edit::ObjectRemap: group numbers for one pass over a list of objects (a file being written or read, a
// list being created). A writer asks for the number of each object's group: a group met for the first time
// gets the next number, from 1, so the numbers follow the order in which the objects are written. A reader
// or a creator asks for the group of a number: the first request makes a new Edit::Group, later requests
// with the same number give the same group. Number 0 means "no group" and is never handed out.
// Main thread only, like the objects it numbers.

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Edit {

class Group;

class ObjectRemap {
public:
    ObjectRemap();

    // The number of the group, given the next one when the group is new.
    std::uint32_t getGroupNumber(const Group* group);
    // The group made for the number (made now when new); empty for number 0.
    std::shared_ptr<Group> findOrCreateGroup(std::uint32_t number);
    void clear();

    std::unordered_map<const Group*, std::uint32_t> groupNumbers;
    std::unordered_map<std::uint32_t, std::shared_ptr<Group>> newGroups;
    std::uint32_t nextNumber = 1;
};

}  // namespace Edit
