#pragma once
// Undo::UndoService: groups undo records into steps and keeps them in the current scene's history; holds
// the project-modified flag.
//
// An edit command opens the group through its edit section the first time it records something
// (Edit::EditSection::openUndoGroup) and the closing section commits it; a gesture (a timeline drag, a
// slider) opens the group when it starts and commits it when it ends, with sections per step in between.
// Before changing anything, the code pushes a record of each thing it is about to touch; at commit every
// record captures the state again and only those that changed something become the step.
//
// Main thread only. Created by the entry function before the edit service; its "Undo" group ("UndoMax",
// the most steps a history keeps, default 100) is loaded then and written back when it goes.

#include <cstdint>
#include <memory>
#include <vector>

#include "edit/undo/UndoHistory.h"
#include "edit/undo/UndoItem.h"
#include "system/Config.h"

namespace Edit {
class Layer;
class Object;
class UpdateSection;
}  // namespace Edit

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Event {
class EventService;
}

namespace Component {
class ColorSettingUndoTarget;
}

namespace Undo {

class UndoService {
public:
    UndoService();
    ~UndoService();
    UndoService(const UndoService&) = delete;
    UndoService& operator=(const UndoService&) = delete;

    // The Edit menu's undo and redo commands, by their default keys (Ctrl+Z, Ctrl+Shift+Z); the text
    // fields hand these to the text's own undo.
    static constexpr std::uint32_t kUndoCommand = 0x405A;
    static constexpr std::uint32_t kRedoCommand = 0x605A;

    // Opens a group: pending records are dropped.
    void beginGroup();
    void clearPending();
    // Takes back what the open group recorded so far, newest first, through the open section (a command
    // that fails half-way), and drops the records: the group then commits no step. A record that fails to
    // restore is logged and the others still run.
    void rollBack(Edit::UpdateSection& section);
    bool isGroupOpen() const { return groupOpen != 0; }
    // Closes the group: the records that changed something become one step at the front of the history
    // (the redo tail goes, the history is cut to UndoMax); the first step after a save sets the modified flag.
    void commit();
    // How many steps were committed so far, in any history.
    std::uint64_t commitCount() const { return commitCount_; }
    // Joins the steps committed since the count into one, the older ones' records first, so that one undo
    // takes back what several commands of one user action did. Nothing changes unless those steps are still
    // the newest of the current history and none of them is undone.
    void joinStepsSince(std::uint64_t count);
    // Sets the modified flag; a change raises changeModifiedHandlers.
    void setModified(bool value);

    bool canUndo() const { return history && history->canUndo(); }
    bool canRedo() const { return history && history->canRedo(); }
    // The edit menu's undo and redo: the next step, as an edit command of its own.
    void undo();
    void redo();
    // The text window's undo and redo: only when the step changed nothing but that item.
    void undoText(const Effect::EffectItem* item);
    void redoText(const Effect::EffectItem* item);
    static bool isSingleEffectItemStep(const UndoStep& step, const Effect::EffectItem* item);

    // Push operations: each makes a record, captures the target's state now and appends it to the open group.
    void pushObjectUpdate(const std::shared_ptr<Edit::Object>& object);
    // The object counts as not on the timeline before this step, whatever its layer is now.
    void pushObjectCreate(const std::shared_ptr<Edit::Object>& object);
    void pushObjectDelete(const std::shared_ptr<Edit::Object>& object);
    // The section points, followed by one parameter record per effect (the items' points follow them).
    void pushObjectSection(const std::shared_ptr<Edit::Object>& object);
    void pushObjectGroup(const std::shared_ptr<Edit::Object>& object);
    void pushObjectEffect(const std::shared_ptr<Edit::Object>& object);
    void pushObjectFlag(const std::shared_ptr<Edit::Object>& object);
    void pushObjectLayerRange(const std::shared_ptr<Edit::Object>& object);
    void pushEffectUpdate(const std::shared_ptr<Effect::EffectBase>& effect);
    void pushLayerUpdate(const std::shared_ptr<Edit::Layer>& layer);
    void pushColorSetting(const Component::ColorSettingUndoTarget& window);
    // Appends a record that the caller built and captured (the layer header's move and create records).
    void push(std::unique_ptr<UndoItem> item);

    System::Config::Group config{"Undo"};
    System::Config::Int undoMax{config, "UndoMax", 100};
    System::Config::GroupBinding binding{config};

    // The current scene's history, set by the edit service at every scene switch.
    UndoHistory* history = nullptr;
    std::vector<std::unique_ptr<UndoItem>> pending;
    std::uint8_t modified = 0;
    std::uint8_t groupOpen = 0;

private:
    template <typename Target, typename Change>
    UndoItemTemplate<Target, Change>& pushRecord(const std::shared_ptr<Target>& target);
    // Runs the records of a step in a section of their own. forward: redo in push order, else undo in
    // reverse; textOnly: only the text window re-reads its target.
    void replay(UndoStep& step, bool forward, bool textOnly);
    // Replays steps[index] of the current history and moves the undone count past it.
    void replayAt(std::uint64_t index, bool forward, bool textOnly);

    Event::EventService* eventService_;
    // How many steps were committed, in any history.
    std::uint64_t commitCount_ = 0;
};

}  // namespace Undo
