#pragma once
// Edit::ObjectCommands: the timeline's object and section commands (static operations, reached as
// Edit::EditCommand::createObject and the like; see edit/commands/EditCommand.h): creating an object, adding and
// removing section points, closing the gap left of objects, inserting empty frames into the whole scene,
// changing the length of objects or of one section, and renaming an object; with the enable tests of the
// menus that offer them.
//
// Each command is one edit: an INFO log line named after the operation, the edit counter + 1, the player
// stopped, one edit section on the current scene, the before-states recorded, the change, one undo step.
// A command that finds no target, whose dialog is cancelled or whose count is below 1 leaves no trace: no
// log line, no edit counter change, no section. Commands without an object argument act on the current
// scene's targets (Edit::getTargetObjects). Dialogs go through Edit::CommandDialogs.
//
// Main thread only, outside any edit section (the commands open their own).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Edit {

class Object;
class UpdateSection;

struct ObjectCommands {
    // Runs inside createObject's section once the new object stands on its layer. Held by value; it is
    // destroyed after the section has closed.
    using CreateCallback = std::function<void(const std::shared_ptr<Object>& object, UpdateSection& section)>;
    // Thrown by a creation callback whose object's input refused what it was given and has told the user
    // why already.
    struct InputRefused {};

    // A new object with the named effect on the layer. It starts at the frame, or right after the objects
    // that cover it, and keeps the default length for the timeline's zoom (800000 / zoom frames beyond its
    // start) unless the next object comes sooner: then it ends one frame before it. The new object becomes
    // the focus object. A failure to make it (an unknown effect, a negative layer) leaves through the
    // section, which still closes. When the callback throws, the creation is taken back as a whole (the
    // object and what the callback recorded; no undo step) and the failure is passed on. Returns the new
    // object, or null when the callback threw InputRefused: the creation is then taken back the same way
    // and nothing is passed on.
    static std::shared_ptr<Object> createObject(const std::wstring& effectName, std::int32_t layer, std::int32_t frame,
                                                CreateCallback callback = nullptr);
    // The creation callback of a file drop: it puts the lanes in order, then hands the path to the new
    // object's input effect (an item command "file dropped"), which loads the file. An input that answers
    // false has refused the file (and said so): createObject then makes nothing and returns null. The
    // caller keeps the path alive while createObject runs.
    static CreateCallback dropRequest(const std::wstring* path);

    // Adds a section point to the object at the frame, with the items' values there. A frame inside a
    // one-frame section puts the point into the next section that has room; without room nothing changes.
    static void createSection(const std::shared_ptr<Object>& object, std::int32_t frame);
    // Adds a point at the frame to every target that can take one exactly there.
    static void createSection(std::int32_t frame);
    // Removes point n (1 .. k) of the object; other n change nothing.
    static void deleteSection(const std::shared_ptr<Object>& object, std::int32_t n);
    // Removes the point that stands exactly at the frame from every target that has one there.
    static void deleteSection(std::int32_t frame);

    // Enable tests of the preview menu's "中間点を追加" and "中間点を削除" at the cursor frame: whether
    // createSection(frame) would add a point to the object, and whether deleteSection(frame) would remove
    // one from it.
    static bool canCreateSectionAt(const Object& object, std::int32_t frame);
    static bool canDeleteSectionAt(const Object& object, std::int32_t frame);

    // Closes the empty frames left of every target; the objects right of a closed gap on its layer move
    // with it. The selection is emptied (without a selection event).
    static void removeObjectLeftGap();
    // Asks for a count N and inserts N empty frames at the frame into every layer: objects starting there
    // or later move right by N; with the dialog's check box, an object covering the frame grows by N with
    // its points after the frame.
    static void insertNullFrame(std::int32_t frame);
    // Asks for a frame count (starting with the first target's) and gives every target that length (at
    // least 1), stopping each before the next object of its layer.
    static void changeObjectLength();
    // Asks for the length of section i of the object (at least 1) and sets it; later points and the end
    // move with it.
    static void changeSectionLength(const std::shared_ptr<Object>& object, std::int32_t i);
    // Asks for the object's name and sets it (an empty name is allowed).
    static void renameObject(const std::shared_ptr<Object>& object);
};

}  // namespace Edit
