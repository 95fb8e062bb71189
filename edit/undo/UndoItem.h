#pragma once
// Undo::UndoItem: one undo record, and Undo::UndoItemTemplate, which binds a record to its target and to a
// change type that captures, compares and restores one aspect of the target.
//
// A record is made before its target changes (captureBefore); when the undo group is committed it captures
// the target again (captureAfter) and keeps itself only when the two states differ. Undo writes the
// before-state back, redo the after-state, each through the open edit section, whose flags the change sets.
// The record holds its target by shared pointer, so a deleted object or layer lives on, with its effects,
// while a step refers to it, and undo puts the very same one back.
//
// A change type Change over Target provides:
//     void capture(const Target& target);
//     void restore(Edit::UpdateSection& section, const std::shared_ptr<Target>& target) const;
//     static bool commit(Change& before, Change& after);   // changed? may drop unchanged parts
// Main thread only.

#include <memory>
#include <vector>

namespace Edit {
class UpdateSection;
}

namespace Undo {

class UndoItem {
public:
    virtual ~UndoItem() = default;
    // Captures the after-state; whether the record changed anything.
    virtual bool commit() = 0;
    virtual void captureBefore() = 0;
    virtual void captureAfter() = 0;
    virtual void undo(Edit::UpdateSection& section) = 0;
    virtual void redo(Edit::UpdateSection& section) = 0;
    // What the record restores (an object, effect or layer), or null for a record of no one target.
    virtual const void* targetAddress() const { return nullptr; }

protected:
    UndoItem() = default;
    UndoItem(const UndoItem&) = delete;
    UndoItem& operator=(const UndoItem&) = delete;
};

template <typename Target, typename Change>
class UndoItemTemplate : public UndoItem {
public:
    explicit UndoItemTemplate(std::shared_ptr<Target> target) : target(std::move(target)) {}

    bool commit() override {
        captureAfter();
        return Change::commit(before, after);
    }
    void captureBefore() override { before.capture(*target); }
    void captureAfter() override { after.capture(*target); }
    void undo(Edit::UpdateSection& section) override { before.restore(section, target); }
    void redo(Edit::UpdateSection& section) override { after.restore(section, target); }
    const void* targetAddress() const override { return target.get(); }

    std::shared_ptr<Target> target;
    Change before;
    Change after;
};

// One undo step: the records of one committed group, in push order (undone in reverse).
using UndoStep = std::vector<std::unique_ptr<UndoItem>>;

}  // namespace Undo
