#pragma once
// Edit::ObjectPieces: cutting one object into pieces inside an open edit section, the common ground of
// the split, the trim and the range cut. A division makes two new objects on the source's layer from a
// copy of the source (Edit::Object::split); the pieces' input effects then hear that they were made by a
// split (item command 3), so that media inputs can recompute where their playback starts.
//
//     source        |s .............................. e|
//     keep left     |s .. f-1|   [f .............. e]          stays | [clipboard]
//     keep right    [s .. f-1]   |f .............. e|
//     keep outer    |s .. f1-1|  [f1 .. f2-1]  |f2 .. e|
//     keep middle   [s .. f1-1]  |f1 .. f2-1|  [f2 .. e]
//
// The operations with two frames divide at f1 and then divide the right part at f2. Every piece that goes
// is appended to the clipboard as a detached copy carrying the source's group; the source is removed (undo
// records it as deleted); every piece that stays is recorded as created and joins the source's group; a
// source that was the focus object hands the focus to the piece the operation names (the right piece for
// keep outer) and sets notifyFocusChanged. Intermediate and cut-off pieces leave the lanes again without
// undo records. When a division fails (a frame outside the object, an error while copying effects), every
// piece made for this source is taken off again and the source stays as it was.
//
// Main thread only, inside an exclusive edit section on the source's scene.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Edit {

class Object;
class ObjectList;
class UpdateSection;

class ObjectPieces {
public:
    using ObjectPtr = std::shared_ptr<Object>;

    struct Division {
        ObjectPtr left;   // start .. frame - 1
        ObjectPtr right;  // frame .. end
    };

    // Divides the source at the frame into two new objects on its layer (neither recorded for undo) and
    // sends item command 3 to their input effects. Nothing, and no object made, unless
    // start < frame <= end.
    static std::optional<Division> divide(UpdateSection& section, const ObjectPtr& source, std::int32_t frame);

    // Each returns the pieces that stay, left to right; empty when the source was left unchanged.
    static std::vector<ObjectPtr> keepLeft(UpdateSection& section, ObjectList& clipboard, const ObjectPtr& source,
                                           std::int32_t frame);
    static std::vector<ObjectPtr> keepRight(UpdateSection& section, ObjectList& clipboard, const ObjectPtr& source,
                                            std::int32_t frame);
    // first < second.
    static std::vector<ObjectPtr> keepOuter(UpdateSection& section, ObjectList& clipboard, const ObjectPtr& source,
                                            std::int32_t first, std::int32_t second);
    static std::vector<ObjectPtr> keepMiddle(UpdateSection& section, ObjectList& clipboard, const ObjectPtr& source,
                                             std::int32_t first, std::int32_t second);

    // Item command 3 to the piece's first effect when it is an input effect.
    static void notifySplit(UpdateSection& section, const ObjectPtr& piece, const ObjectPtr& source);
    // Takes a piece that was never recorded for undo off the timeline again.
    static void discard(UpdateSection& section, const ObjectPtr& piece);

private:
    enum class Keep { Left, Right, Outer, Middle };
    static std::vector<ObjectPtr> cut(UpdateSection& section, ObjectList& clipboard, const ObjectPtr& source,
                                      std::int32_t first, std::int32_t second, Keep keep);
};

}  // namespace Edit
