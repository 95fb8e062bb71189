#pragma once
// Edit::ClipboardCommands: the object clipboard commands (delete, copy, cut, paste, duplicate, the cuts of
// the selected frame range) and the placing of an object list into the current scene, which paste,
// duplicate and the several-object alias share.
//
// The commands act on the current scene's targets (edit/commands/CommandTargets.h); with none they do nothing and
// log nothing. The clipboard is the edit service's objectClipboard: detached copies that survive scene
// switches and can be pasted any number of times.
//
// A list is placed as a whole: the placement search moves it right (never to other layers) until no
// layer's span, gaps between its objects included, meets an object of the scene. The created objects get
// fresh effect copies and new groups of their own (one per group the list objects shared), so pasting
// twice gives two independent groups. Main thread only.
//
// Cutting with a frame range set cuts only what lies in the range (= goes to the clipboard, - stays):
//
//                      rs         re
//     A   |------------[==========]----------|     the outer parts stay
//     B   |------------[=====|                     the part before rs stays
//     C                [  |=======]------|         the part after re stays
//     D                [ |=====|  ]                the whole object goes
//     E                           ]  |----|        untouched, selected or not
//
// With close gap, every layer then closes up by the lengths it lost, the cursor moves left with the
// frames it stood behind, and the frame range is unset (its listeners hear -1, -1).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Edit {

class EditService;
class Object;
class ObjectList;
class Scene;
class UpdateSection;

struct ClipboardCommands {
    // Removes the targets.
    static void deleteObject();
    // The clipboard becomes copies of the targets (no edit section, no undo step).
    static void copyObject();
    // With a frame range set: the range cut of the targets. Otherwise copies the targets to the clipboard
    // and removes them. closeGap: the removed lengths close up on their layers.
    static void cutObject(bool closeGap);
    // Selects every object of an unlocked layer that meets the frame range, then cuts the range. Nothing
    // without a range or when no such object exists.
    static void cutRangeObject(bool closeGap);
    // Pastes the clipboard with its lowest layer at `layer` and its first frame at `frame`, or further right
    // until it meets no object. Selection and focus stay as they are.
    static void pasteObject(std::int32_t layer, std::int32_t frame);
    // The same at the scene's cursor layer and frame.
    static void pasteObject();
    // Copies of the targets, on the nearest layers below where their whole spans are free, frames unchanged.
    static void duplicateObject();

    // Creates the list's objects in the open section's scene, each on its layer + layerOffset with its
    // frames moved by frameOffset, recorded as created; focusFirst makes the first one the focus object.
    // The list keeps its objects (its range is dropped). Returns the first created object, or null. A list
    // that would reach past the last layer, before frame 0 or past the last frame throws ("invalid layer
    // index.", "invalid frame number.") and creates nothing.
    static std::shared_ptr<Object> createObjectFromAlias(ObjectList& list, UpdateSection& section,
                                                         std::int32_t layerOffset, std::int32_t frameOffset,
                                                         bool focusFirst);
    // The same as one edit command of its own on the current scene. A list none of whose objects can be
    // made (each one's effect left the registry) is told as a partial one is and leaves the project as it
    // was: no edit begins, nothing counts as changed and no undo step is made.
    static std::shared_ptr<Object> createObjectsFromList(ObjectList& list, std::int32_t layerOffset,
                                                         std::int32_t frameOffset, bool focusFirst);
    // The smallest frame offset, not below the given one, at which the list (range computed here), moved
    // by the offsets, meets no object of the scene.
    static std::int32_t findFreeFrameOffset(const Scene& scene, ObjectList& list, std::int32_t layerOffset,
                                            std::int32_t frameOffset);

private:
    // Each list object beside its copy off the timeline.
    using ListCopies = std::vector<std::pair<const Object*, std::shared_ptr<Object>>>;
    // Checks the list's place (throwing as createObjectFromAlias does) and copies its objects; one whose
    // effect the registry no longer holds is left out, logged and told. The list's range is dropped.
    static ListCopies copyList(ObjectList& list, std::int32_t layerOffset, std::int32_t frameOffset);
    // Creates the copies in the open section's scene as createObjectFromAlias does.
    static std::shared_ptr<Object> placeCopies(const ListCopies& copies, UpdateSection& section,
                                               std::int32_t layerOffset, std::int32_t frameOffset, bool focusFirst);
    static void cutFrameRange(EditService& edit, const std::vector<std::shared_ptr<Object>>& targets, bool closeGap);
};

}  // namespace Edit
