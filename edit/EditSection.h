#pragma once
// Edit::EditSection: the change flags of an open exclusive edit section, which the code that changes the
// model sets (commands, panels, effects through their item commands, undo records when they restore a
// state) and which decide, when the section closes, what is refreshed and which events are raised.
// Edit::UpdateSection is the section itself; this part is what the changing code sees of it.
//
// Also the thread-local count of held sections (write or read): the edit lock is not recursive, so code
// that may run inside or outside a section asks heldSectionCount() before it takes one.
// Main thread only (the flags); the count is per thread.

#include <cstdint>
#include <memory>

namespace Undo {
class UndoService;
}

namespace Edit {

class Object;
class Scene;

class EditSection {
public:
    EditSection(const EditSection&) = delete;
    EditSection& operator=(const EditSection&) = delete;

    // Opens this section's undo group on first use (the undo service's beginGroup) and returns the
    // service, so that the before-states can be pushed.
    Undo::UndoService& openUndoGroup();
    // Takes part in the undo group a gesture already holds open on the service (opened outside any
    // section): what this section records joins that group instead of clearing it, and the close commits
    // the whole gesture as one step. False, changing nothing, when no group is open.
    bool joinOpenUndoGroup();
    // Inside a gesture that commits its own group when it ends (a slider drag of the setting window): what
    // this section records joins the gesture's group, and the close commits nothing. Without an open group
    // the section opens its own as usual.
    void recordIntoGesture();
    Undo::UndoService* getUndoService() const { return undoService_; }

    // The scene that was current when the section opened.
    std::shared_ptr<Scene> scene;

    // The thirteen change flags.
    std::uint8_t refreshLanes = 0;          // put the lanes back into order
    std::uint8_t rebuildSetting = 0;        // the object setting window rebuilds its effect blocks
    std::uint8_t resetSettingSection = 0;   // ... recounts the focus object's sections
    std::uint8_t refreshSettingValues = 0;  // ... re-reads its controls' values
    std::uint8_t refreshTimeSetting = 0;    // the time-curve window re-reads its target
    std::uint8_t refreshColorSetting = 0;   // the colour window re-reads its colour
    std::uint8_t refreshTextSetting = 0;    // the text window re-reads its text
    std::uint8_t notifyObjectUpdated = 0;
    std::uint8_t notifyLayerUpdated = 0;
    std::uint8_t notifySceneChanged = 0;
    std::uint8_t notifyFocusChanged = 0;
    std::uint8_t notifyCursorFrame = 0;
    std::uint8_t notifyCursorLayer = 0;

    // The object the object-updated event names; empty for any object.
    std::shared_ptr<Object> targetObject;
    // The scene id the scene-changed event carries.
    std::uint32_t sceneId = 0;
    // An undo group was opened in this section: the close commits it.
    std::uint8_t undoGroupOpen = 0;
    // A gesture's group is open around this section (recordIntoGesture).
    std::uint8_t inGesture = 0;

protected:
    EditSection(std::shared_ptr<Scene> scene, Undo::UndoService* undoService)
        : scene(std::move(scene)), undoService_(undoService) {}
    ~EditSection() = default;

    Undo::UndoService* undoService_;
};

// How many edit sections, write or read, the calling thread holds.
std::int32_t heldSectionCount();
// Changes the calling thread's count (the sections themselves use it).
void addHeldSections(std::int32_t delta);

}  // namespace Edit
