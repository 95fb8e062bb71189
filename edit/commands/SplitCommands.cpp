#include "edit/commands/SplitCommands.h"

#include <climits>
#include <optional>
#include <vector>

#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/ObjectPieces.h"
#include "edit/file/ObjectRemap.h"
#include "edit/undo/UndoService.h"
#include "system/EventService.h"
#include "system/Log.h"

namespace Edit {

namespace {

// The piece joins the new group that the map holds for the source's group (made on first use).
void joinMappedGroup(Undo::UndoService& undo, ObjectRemap& groups, const std::shared_ptr<Object>& source,
                     const std::shared_ptr<Object>& piece) {
    if (!source->group) return;
    undo.pushObjectGroup(piece);
    piece->joinGroup(groups.findOrCreateGroup(groups.getGroupNumber(source->group.get())));
}

}  // namespace

bool SplitCommands::canSplitAt(const Object& object, std::int32_t frame) {
    return object.start < frame && frame <= object.end;
}

// |A ...... f ...... A|   ->   |A1 .. f-1||A2 ....|
// Members of one group split into two new groups: {left pieces} and {right pieces}.
void SplitCommands::splitObject(std::int32_t frame) {
    EditService& edit = editService();
    const std::vector<std::shared_ptr<Object>> targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::splitObject", "split object num=%d frame=%d",
                      static_cast<int>(targets.size()), frame);
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setObjectListFlags(section);
    Undo::UndoService& undo = section.openUndoGroup();
    Scene& scene = *section.scene;
    ObjectRemap leftGroups;
    ObjectRemap rightGroups;
    for (const std::shared_ptr<Object>& object : targets) {
        if (!canSplitAt(*object, frame)) continue;
        const std::optional<ObjectPieces::Division> pieces = ObjectPieces::divide(section, object, frame);
        if (!pieces) continue;
        undo.pushObjectCreate(pieces->left);
        undo.pushObjectCreate(pieces->right);
        joinMappedGroup(undo, leftGroups, object, pieces->left);
        joinMappedGroup(undo, rightGroups, object, pieces->right);
        removeObject(section, object);
        if (scene.getFocusObject() == object) {
            scene.setFocusObjectValue(pieces->right);
            section.notifyFocusChanged = 1;
        }
    }
    clearSelectionAfterRemoval(edit, scene);
}

// range [a, b], a' = b + 1:
//   |s .. a .. b .. e|  keep middle  ->  |s .. s+b-a|        [s .. a-1] and [a' .. e] to the clipboard
//   |s .. a .. e|       keep right   ->  |s .. s+e-a|        [s .. a-1] to the clipboard
//   |s .. b .. e|       keep left    ->  |s .. b|            [a' .. e] to the clipboard
// Objects that neither end of the range cuts stay as they are, inside the range or outside it.
void SplitCommands::trimObject() {
    EditService& edit = editService();
    const std::shared_ptr<Scene> current = edit.getCurrentScene();
    if (current->selectFrameStart < 0 || current->selectFrameEnd < 0) return;
    const std::vector<std::shared_ptr<Object>> targets = getTargetObjects(*current);
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::trimObject", "clip object num=%d", static_cast<int>(targets.size()));
    edit.objectClipboard.clear();
    edit.beginEdit();
    {
        UpdateSection section = edit.beginUpdateSection();
        setFrameChangeFlags(section);
        section.openUndoGroup();
        Scene& scene = *section.scene;
        const std::int32_t rangeStart = scene.selectFrameStart;
        const std::int32_t rangeNext = scene.selectFrameEnd < INT32_MAX ? scene.selectFrameEnd + 1 : INT32_MAX;

        // The kept pieces that must move back to their source's start, with that start.
        struct Move {
            std::shared_ptr<Object> piece;
            std::int32_t start;
        };
        std::vector<Move> moves;
        for (const std::shared_ptr<Object>& object : targets) {
            const std::int32_t s = object->start;
            const std::int32_t e = object->end;
            const bool startCuts = s < rangeStart && rangeStart <= e;
            const bool endCuts = s < rangeNext && rangeNext <= e;
            std::vector<std::shared_ptr<Object>> kept;
            if (startCuts && endCuts) {
                kept = ObjectPieces::keepMiddle(section, edit.objectClipboard, object, rangeStart, rangeNext);
            } else if (startCuts) {
                kept = ObjectPieces::keepRight(section, edit.objectClipboard, object, rangeStart);
            } else if (endCuts) {
                ObjectPieces::keepLeft(section, edit.objectClipboard, object, rangeNext);
            }
            if (startCuts && kept.size() == 1) moves.push_back({kept.front(), s});
        }
        clearSelectionAfterRemoval(edit, scene);
        scene.updateLayerLanes();

        Undo::UndoService& undo = section.openUndoGroup();
        for (const Move& move : moves) {
            undo.pushObjectUpdate(move.piece);
            const std::int32_t shift = move.start - move.piece->start;
            move.piece->start += shift;
            move.piece->end += shift;
            scene.markObjectChanged(*move.piece);
        }
        scene.selectFrameStart = -1;
        scene.selectFrameEnd = -1;
    }
    // After the section, so that a listener may open one of its own.
    if (Event::EventService* events = edit.eventService())
        events->callListeners(events->changeSelectFrameHandlers, -1, -1);
}

}  // namespace Edit
