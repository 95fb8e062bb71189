/*
 * Opens, joins or leaves undo groups for a section through the flags undoGroupOpen and inGesture,
 * and keeps a tally of held sections for each thread.
 */
#include "edit/EditSection.h"

#include "edit/undo/UndoService.h"
#include "system/Exception.h"

namespace Edit {

namespace {
thread_local std::int32_t sectionCount = 0;
}

std::int32_t heldSectionCount() { return sectionCount; }

void addHeldSections(std::int32_t delta) { sectionCount += delta; }

Undo::UndoService& EditSection::openUndoGroup() {
    if (!undoService_)
        throw System::Exception::fromMessage("Edit::EditSection::openUndoGroup", "undo service not created.", nullptr);
    // A group that was joined has already set undoGroupOpen, so beginGroup runs at most once for a
    // section.
    if (!undoGroupOpen && !inGesture) {
        undoGroupOpen = 1;
        undoService_->beginGroup();
    }
    return *undoService_;
}

void EditSection::recordIntoGesture() { inGesture = undoService_ && undoService_->isGroupOpen() ? 1 : 0; }

bool EditSection::joinOpenUndoGroup() {
    if (!undoService_ || !undoService_->isGroupOpen()) return false;
    undoGroupOpen = 1;
    return true;
}

}  // namespace Edit
