#pragma once
// Edit::AlignCommands: lining up the selected objects of several layers on the timeline (static
// operations; see edit/commands/EditCommand.h). Each layer that holds selected objects has a span: the earliest
// start to the latest end of its selected objects. The reference layer is the layer of the object the
// menu was opened on when that object is selected, else the layer of the object selected last; its span
// gives the reference start and end.
//
//     reference   |####|####|           the span 100..199
//     layer 2          |==========|     alignObjectStart:  |===============|
//
// The align commands change one object per layer and never move it into its neighbours; the packing
// commands close the gaps of each layer's span and then move the packed run; the spacing command shares
// each span evenly among its objects. Each is one undo step with a record per changed object; an empty
// selection does nothing and logs nothing. Main thread only.

#include <memory>

namespace Edit {

class Object;

struct AlignCommands {
    // Gives every other layer's first selected object the reference start (its end stays).
    static void alignObjectStart(const std::shared_ptr<Object>& reference);
    // Gives every other layer's last selected object the reference end (its start stays).
    static void alignObjectEnd(const std::shared_ptr<Object>& reference);
    // Gives every other layer's first selected object the reference start and end.
    static void alignObjectStartEnd(const std::shared_ptr<Object>& reference);
    // Packs each span's objects from its first one, then moves the run to start at the reference start.
    static void moveAlignObjectStart(const std::shared_ptr<Object>& reference);
    // Packs each span's objects towards its last one, then moves the run to end at the reference end.
    static void moveAlignObjectEnd(const std::shared_ptr<Object>& reference);
    // Shares each span's frames among its objects, as evenly as their section points allow.
    static void changeObjectSpaceEvenly();
};

}  // namespace Edit
