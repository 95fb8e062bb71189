#pragma once
// What the Edit menu's items test and do beyond one call of an edit command: the enable rules over the
// target objects (the selection, else the focus object when it lies on a layer), the frame range ends,
// the focus cycle at the cursor frame and the moves to the next and previous object of the focus object's
// layer. Frame arithmetic near the ends of the frame range is done in 64 bits. Each function does nothing
// (or answers false) without an edit service or scene. Main thread only.

#include <cstdint>
#include <memory>

namespace Edit {
class Object;
class Scene;
}  // namespace Edit

namespace Menu::EditRules {

Edit::Scene* currentScene();

bool hasTargets();
bool hasFrameRange();
// A target object has start < cursor <= end.
bool canSplitAtCursor();
bool canCreateSectionAtCursor();
// A midpoint stands at the cursor and some section from the cursor's to the last is two frames or longer.
bool canDeleteSectionAtCursor();
// Exactly one target object, and it has a text item.
bool canEditText();

// The selected range's ends: start = the cursor, the end kept when it is not before it (else the scene
// length); end = the cursor, the start kept when it is not after it (else 0); clearing sets both to -1.
// An unchanged pair does nothing; a new one repaints the ruler and tells the range listeners.
void setRangeStartAtCursor();
void setRangeEndAtCursor();
void clearRange();
// The first candidate at the cursor on the layers after the focus object's (when it covers the cursor)
// or from layer 0, wrapping once round the used layers.
void cycleFocusAtCursor();
// The object after (before) the focus object on its layer becomes the focus; the cursor goes to its start.
void focusNextObject();
void focusPreviousObject();
// The toggles take their new state from the first target object.
void toggleTargetsEnabled();
void toggleTargetsLocked();

}  // namespace Menu::EditRules
