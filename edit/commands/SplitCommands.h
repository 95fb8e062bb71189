#pragma once
// Edit::SplitCommands: splitting objects at a frame and trimming them to the selected frame range (static
// operations of Edit::EditCommand; see edit/commands/EditCommand.h). Both cut their targets with the piece
// operations of edit/commands/ObjectPieces.h.
//
//     split at f:    |s ......... e|   ->   |s .. f-1||f .. e|         (the right piece takes the focus)
//     trim [a, b]:   |s ... a ... b ... e|  ->  |s .. s+b-a|           (what a .. b showed, from s on)
//
// Split: splitting several members of one group gives two new groups, one of all left pieces and one of
// all right pieces. Trim: the parts cut away go to the object clipboard; every trimmed object keeps its
// start frame; the frame range is unset afterwards and its listeners hear (-1, -1).
// Main thread only.

#include <cstdint>
#include <memory>

namespace Edit {

class Object;

struct SplitCommands {
    // Whether a split at the frame divides the object: start < frame <= end (the menus' enable test).
    static bool canSplitAt(const Object& object, std::int32_t frame);
    // Splits every target object that the frame divides; other targets stay as they are.
    static void splitObject(std::int32_t frame);
    // Keeps of every target object the part inside the selected frame range. Nothing without a range or
    // targets.
    static void trimObject();
};

}  // namespace Edit
