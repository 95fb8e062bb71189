#pragma once
// Undo::UndoHistory: the undo steps of one scene, newest at the front. The first `undone` steps have been
// undone and form the redo tail; the step to undo next is steps[undone], the one to redo next
// steps[undone - 1]. Main thread only.

#include <cstdint>
#include <deque>

#include "edit/undo/UndoItem.h"

namespace Undo {

struct UndoHistory {
    std::deque<UndoStep> steps;
    std::uint64_t undone = 0;

    bool canUndo() const { return undone < steps.size(); }
    bool canRedo() const { return undone > 0; }
};

}  // namespace Undo
