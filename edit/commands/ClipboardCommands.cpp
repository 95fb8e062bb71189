#include "edit/commands/ClipboardCommands.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/LayerFrameRanges.h"
#include "edit/commands/ObjectList.h"
#include "edit/commands/ObjectPieces.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ObjectRemap.h"
#include "edit/file/ProjectFile.h"
#include "edit/undo/UndoService.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Edit {

namespace {

bool hasFrameRange(const Scene& scene) { return scene.selectFrameStart >= 0 && scene.selectFrameEnd >= 0; }

// The first frame after the range (the range end at the last frame stays there).
std::int32_t rangeEndNext(const Scene& scene) {
    return scene.selectFrameEnd < INT32_MAX ? scene.selectFrameEnd + 1 : INT32_MAX;
}

int countOf(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT32_MAX)); }

// The section flags of the commands that take objects off the timeline.
void flagRemoval(UpdateSection& section, bool resetSection) {
    if (resetSection) section.resetSettingSection = 1;
    setObjectListFlags(section);
}

// Closes, on every layer, the lengths that the clipboard's objects took away there.
void closeClipboardGaps(UpdateSection& section, const ObjectList& clipboard) {
    LayerFrameRanges ranges;
    for (const std::shared_ptr<Object>& object : clipboard.objects)
        if (object->layer >= 0) ranges.add(object->layer, object->start, object->end);
    ranges.closeGaps(section);
}

void notifyFrameRangeCleared(EditService& edit) {
    if (Event::EventService* events = edit.eventService())
        events->callListeners(events->changeSelectFrameHandlers, -1, -1);
}

}  // namespace

void ClipboardCommands::deleteObject() {
    EditService& edit = editService();
    const std::vector<std::shared_ptr<Object>> targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::deleteObject", "delete object num=%d", countOf(targets.size()));
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    flagRemoval(section, false);
    for (const std::shared_ptr<Object>& object : targets) removeObject(section, object);
    clearSelectionAfterRemoval(edit, *section.scene);
}

void ClipboardCommands::copyObject() {
    EditService& edit = editService();
    const std::vector<std::shared_ptr<Object>> targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::copyObject", "copy object num=%d", countOf(targets.size()));
    edit.objectClipboard.clear();
    for (const std::shared_ptr<Object>& object : targets) edit.objectClipboard.pushClone(object);
}

void ClipboardCommands::cutObject(bool closeGap) {
    EditService& edit = editService();
    const std::shared_ptr<Scene> scene = edit.getCurrentScene();
    const std::vector<std::shared_ptr<Object>> targets = getTargetObjects(*scene);
    if (targets.empty()) return;
    if (hasFrameRange(*scene)) {
        System::Log::info("Edit::EditCommand::cutObject", "cut range object num=%d", countOf(targets.size()));
        cutFrameRange(edit, targets, closeGap);
        return;
    }
    System::Log::info("Edit::EditCommand::cutObject", "cut object num=%d", countOf(targets.size()));
    copyObject();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    flagRemoval(section, true);
    for (const std::shared_ptr<Object>& object : targets) removeObject(section, object);
    if (closeGap) closeClipboardGaps(section, edit.objectClipboard);
    clearSelectionAfterRemoval(edit, *section.scene);
}

void ClipboardCommands::cutRangeObject(bool closeGap) {
    EditService& edit = editService();
    Scene& scene = *edit.getCurrentScene();
    if (!hasFrameRange(scene)) return;
    const std::int32_t first = scene.selectFrameStart;
    const std::int32_t last = scene.selectFrameEnd;
    for (std::int32_t layer = 0; layer <= scene.lastUsedLayer; ++layer) {
        const LayerLane& lane = scene.getLayerLane(layer);
        for (const std::shared_ptr<Object>& object : lane.objects) {
            if (object->start > last) break;
            // add() passes over objects that are selected already or stand on a locked layer.
            if (object->end >= first) scene.selection.add(object, scene);
        }
    }
    // Without a selected object the cut would fall back to the focus object, which then stands on a locked
    // layer or outside the range: the range cut leaves locked layers alone, and a range with nothing to cut
    // keeps the clipboard, the cursor and the range as they are.
    if (scene.selection.objects.empty()) return;
    cutObject(closeGap);
}

// rs = range start, rs2 = range end + 1; each target is cut where the range's ends fall inside it.
void ClipboardCommands::cutFrameRange(EditService& edit, const std::vector<std::shared_ptr<Object>>& targets,
                                      bool closeGap) {
    ObjectList& clipboard = edit.objectClipboard;
    clipboard.clear();
    edit.beginEdit();
    bool rangeCleared = false;
    {
        UpdateSection section = edit.beginUpdateSection();
        flagRemoval(section, true);
        section.openUndoGroup();
        Scene& scene = *section.scene;
        const std::int32_t rs = scene.selectFrameStart;
        const std::int32_t rs2 = rangeEndNext(scene);
        for (const std::shared_ptr<Object>& object : targets) {
            const std::int32_t s = object->start;
            const std::int32_t e = object->end;
            const bool startCuts = s < rs && rs <= e;
            const bool endCuts = s < rs2 && rs2 <= e;
            if (startCuts && endCuts) {
                ObjectPieces::keepOuter(section, clipboard, object, rs, rs2);
            } else if (startCuts) {
                ObjectPieces::keepLeft(section, clipboard, object, rs);
            } else if (endCuts) {
                ObjectPieces::keepRight(section, clipboard, object, rs2);
            } else if (rs <= s && e < rs2) {
                clipboard.pushClone(object);
                removeObject(section, object);
            }
        }
        clearSelectionAfterRemoval(edit, scene);
        if (closeGap) {
            closeClipboardGaps(section, clipboard);
            const std::int32_t cursor = scene.getCursorFrame();
            if (cursor > rs) {
                // The scene's length as the closed gaps leave it.
                scene.updateLayerLanes();
                const std::int64_t moved = static_cast<std::int64_t>(rs) + (cursor > rs2 ? cursor - rs2 : 0);
                scene.cursorFrame.store(static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, 0, scene.length)),
                                        std::memory_order_release);
                section.notifyCursorFrame = 1;
            }
            scene.selectFrameStart = -1;
            scene.selectFrameEnd = -1;
            rangeCleared = true;
        }
    }
    // After the section, so that a listener may open one of its own.
    if (rangeCleared) notifyFrameRangeCleared(edit);
}

void ClipboardCommands::pasteObject(std::int32_t layer, std::int32_t frame) {
    EditService& edit = editService();
    ObjectList& clipboard = edit.objectClipboard;
    if (clipboard.empty()) return;
    System::Log::info("Edit::EditCommand::pasteObject", "paste object num=%d", countOf(clipboard.size()));
    // Nothing can stand above layer 0 or before frame 0.
    layer = std::max(layer, 0);
    frame = std::max(frame, 0);
    const ObjectRange& range = clipboard.computeRange();
    const std::int32_t layerOffset = layer - range.minLayer;
    std::int32_t frameOffset = frame - range.minStart;
    frameOffset = findFreeFrameOffset(*edit.getCurrentScene(), clipboard, layerOffset, frameOffset);
    createObjectsFromList(clipboard, layerOffset, frameOffset, false);
}

void ClipboardCommands::pasteObject() {
    const Scene& scene = *editService().getCurrentScene();
    pasteObject(scene.cursorLayer, scene.getCursorFrame());
}

void ClipboardCommands::duplicateObject() {
    EditService& edit = editService();
    const Scene& scene = *edit.getCurrentScene();
    const std::vector<std::shared_ptr<Object>> targets = getTargetObjects(scene);
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::duplicateObject", "duplicate object num=%d", countOf(targets.size()));
    ObjectList copies;
    for (const std::shared_ptr<Object>& object : targets) copies.pushClone(object);
    const ObjectRange& range = copies.computeRange();
    std::int32_t layerOffset = range.maxLayer - range.minLayer;
    while (!range.isFreeAtLayer(scene, layerOffset)) {
    }
    createObjectsFromList(copies, layerOffset, 0, false);
}

ClipboardCommands::ListCopies ClipboardCommands::copyList(ObjectList& list, std::int32_t layerOffset,
                                                          std::int32_t frameOffset) {
    // A list that would reach past the last layer or the last frame is refused as a whole, before anything
    // is made of it: a paste pushed right past an object that ends at the last frame has no place left.
    for (const std::shared_ptr<Object>& source : list.objects) {
        if (static_cast<std::int64_t>(source->layer) + layerOffset > LayerObjectManager::kMaxLayer)
            throw System::Exception::fromMessage("Edit::EditCommand::createObjectFromAlias", "invalid layer index.",
                                                 nullptr);
        if (static_cast<std::int64_t>(source->start) + frameOffset < 0 ||
            static_cast<std::int64_t>(source->end) + frameOffset > IniValueCheck::kMaxFrame)
            throw System::Exception::fromMessage("Edit::EditCommand::createObjectFromAlias", "invalid frame number.",
                                                 nullptr);
    }
    // Every object is copied off the timeline first: one whose effect the registry no longer holds (its
    // script went with a reload) is left out, as a project's object with an unknown effect is left out of
    // the load, and the others still come in one undo step.
    ListCopies copies;
    copies.reserve(list.objects.size());
    std::size_t failed = 0;
    for (std::size_t k = 0; k < list.objects.size(); ++k) {
        const Object& source = *list.objects[k];
        auto copy = std::make_shared<Object>(source.effectService);
        try {
            copy->copyFrom(source);
        } catch (const std::exception& error) {
            std::string reason = System::Exception::readableText(error.what());
            std::replace(reason.begin(), reason.end(), '\n', ' ');
            System::Log::warn("Edit::EditCommand::createObjectFromAlias", L"object [%d] is not created (%s)",
                              countOf(k), System::utf8ToWide(reason));
            ++failed;
            continue;
        }
        copies.emplace_back(&source, std::move(copy));
    }
    if (failed) CommandDialogs::instance().postError(ProjectFile::kObjectLoadFailed);
    list.resetRange();
    return copies;
}

std::shared_ptr<Object> ClipboardCommands::placeCopies(const ListCopies& copies, UpdateSection& section,
                                                       std::int32_t layerOffset, std::int32_t frameOffset,
                                                       bool focusFirst) {
    if (copies.empty()) return nullptr;
    Undo::UndoService& undo = section.openUndoGroup();
    Scene& scene = *section.scene;
    ObjectRemap groups;
    std::shared_ptr<Object> first;
    for (const auto& [source, copy] : copies) {
        const std::int32_t layer = source->layer + layerOffset;
        std::shared_ptr<Object> object =
            scene.createEmptyObject(layer, source->start + frameOffset, source->end + frameOffset);
        try {
            object->copyFrom(*copy);
        } catch (...) {
            // Not recorded yet: an object left half made would stay on the timeline beyond undo.
            scene.detachObject(*object);
            throw;
        }
        object->layer = layer;
        object->start = source->start + frameOffset;
        object->end = source->end + frameOffset;
        scene.markObjectChanged(*object);
        undo.pushObjectCreate(object);
        if (source->group) {
            const std::uint32_t number = groups.getGroupNumber(source->group.get());
            undo.pushObjectGroup(object);
            object->joinGroup(groups.findOrCreateGroup(number));
        }
        if (!first) {
            first = object;
            if (focusFirst && scene.getFocusObject() != object) {
                scene.setFocusObjectValue(object);
                section.notifyFocusChanged = 1;
            }
        }
    }
    return first;
}

std::shared_ptr<Object> ClipboardCommands::createObjectFromAlias(ObjectList& list, UpdateSection& section,
                                                                 std::int32_t layerOffset, std::int32_t frameOffset,
                                                                 bool focusFirst) {
    return placeCopies(copyList(list, layerOffset, frameOffset), section, layerOffset, frameOffset, focusFirst);
}

std::shared_ptr<Object> ClipboardCommands::createObjectsFromList(ObjectList& list, std::int32_t layerOffset,
                                                                 std::int32_t frameOffset, bool focusFirst) {
    // The copies are made before the edit begins (they are not on the timeline yet): a list refused or
    // with nothing left to make stops no playback and leaves the change count, which the automatic backup
    // goes by, as it was.
    const ListCopies copies = copyList(list, layerOffset, frameOffset);
    if (copies.empty()) return nullptr;
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setObjectListFlags(section);
    return placeCopies(copies, section, layerOffset, frameOffset, focusFirst);
}

std::int32_t ClipboardCommands::findFreeFrameOffset(const Scene& scene, ObjectList& list, std::int32_t layerOffset,
                                                    std::int32_t frameOffset) {
    const ObjectRange& range = list.computeRange();
    while (!range.isFreeAtFrame(scene, layerOffset, frameOffset)) {
    }
    return frameOffset;
}

}  // namespace Edit
