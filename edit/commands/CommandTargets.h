#pragma once
// What the edit commands share: the edit service they work on, the objects a command without an object
// argument acts on, and the removal of an object inside an open section.
//
// Every command that changes the model follows one pattern:
//
//     const auto targets = Edit::getTargetObjects(scene);   // nothing to do: return before logging
//     System::Log::info("Edit::EditCommand::deleteObject", "delete object num=%d", ...);
//     Edit::EditService& edit = Edit::editService();
//     edit.beginEdit();                                       // edit counter + 1, player stopped
//     Edit::UpdateSection section = edit.beginUpdateSection();
//     section.refreshLanes = 1; ...                           // what the change touches
//     Undo::UndoService& undo = section.openUndoGroup();
//     undo.pushObjectDelete(object);                          // the before-state, then the change
//     section.close();                                        // reports a failing refresh or handler
//
// A section left without close() (an early return, an exception) still closes: its destructor logs what
// failed instead of throwing.
//
// Main thread only.

#include <memory>
#include <vector>

namespace Edit {

class EditService;
class Object;
class Scene;
class UpdateSection;

// The edit service instance (it must exist).
EditService& editService();

// The current scene's selection when it holds an object, in selection order; otherwise the focus object
// alone when there is one and it stands on a layer; otherwise nothing.
std::vector<std::shared_ptr<Object>> getTargetObjects(const Scene& scene);

// Takes an object off the timeline inside the open section: records the deletion (with its layer as the
// layer before), takes it out of the selection, marks its lane (and its control ranges when it controls
// layers) and sets its layer to -1.
// The lanes drop it when the section closes.
void removeObject(UpdateSection& section, const std::shared_ptr<Object>& object);

// Empties the selection with its marks, after a command removed objects. The removals have taken their
// objects out of it already, which would leave the marks of what was added (the highest layer, a
// layer-controlling object) behind.
void clearSelectionAfterRemoval(EditService& edit, Scene& scene);

// The change flags most commands share.
// Objects were added or removed: the lanes, the time window and the object-updated event.
void setObjectListFlags(UpdateSection& section);
// Objects moved or changed length: as above, and the setting window recounts the focus object's sections.
void setFrameChangeFlags(UpdateSection& section);
// An effect list or the section points changed: the setting window rebuilds its blocks, the time, colour
// and text windows re-read; the object-updated event names the object (null: any object).
void setEffectListFlags(UpdateSection& section, std::shared_ptr<Object> target = nullptr);
// Effect values or flags changed: the setting window re-reads its controls, the time and colour windows too.
void setEffectValueFlags(UpdateSection& section);

}  // namespace Edit
