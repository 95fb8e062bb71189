#include "edit/commands/ObjectCommands.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/LayerFrameRanges.h"
#include "edit/file/IniValueCheck.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Edit {

namespace {

using ObjectPtr = std::shared_ptr<Object>;

std::int32_t count(const std::vector<ObjectPtr>& objects) { return static_cast<std::int32_t>(objects.size()); }

std::int32_t clampFrame(std::int64_t frame) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, INT32_MIN, INT32_MAX));
}

// Records the object's points and item values, then adds a point at the frame with the values the items
// have there.
void addPoint(UpdateSection& section, const ObjectPtr& object, std::int32_t frame) {
    section.openUndoGroup().pushObjectSection(object);
    const Object::Snapshot values = object->getItemValues(*section.scene, frame, false);
    object->insertSection(frame, &values);
}

// The frame-length dialog with the current scene's rate, so that its seconds item matches the timeline.
FrameLengthRequest frameLengthRequest(const wchar_t* title, std::int32_t frames, bool withCheck) {
    FrameLengthRequest request;
    request.title = title;
    request.frames = frames;
    if (const std::shared_ptr<Scene>& scene = editService().getCurrentScene()) {
        request.videoRate = scene->videoRate;
        request.videoScale = scene->videoScale;
    }
    request.withCheck = withCheck;
    request.checked = true;
    return request;
}

}  // namespace

// Placement of a new object at frame f on a layer holding A and B:
//
//     f inside A:        |--A--|   |--B--|        ->  |--A--|new|--B--|   starts after A, cut before B
//     f in free space:   f      |--B--|          ->  |new--|--B--|       cut one frame before B
//
// The default length follows the zoom, so that a new object is about as wide on screen at every zoom.
ObjectPtr ObjectCommands::createObject(const std::wstring& effectName, std::int32_t layer, std::int32_t frame,
                                       CreateCallback callback) {
    System::Log::info("Edit::EditCommand::createObject", L"create object [%s] layer=%d frame=%d", effectName, layer,
                      frame);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setObjectListFlags(section);
    Undo::UndoService& undo = section.openUndoGroup();
    Scene& scene = *section.scene;

    const std::int64_t zoom = scene.frameZoom.zoom > 0 ? scene.frameZoom.zoom : FrameZoom::kMinimum;
    std::int64_t start = frame;
    std::int64_t end = start + 800000 / zoom;
    // Refused before any lane is made for it.
    if (layer > LayerObjectManager::kMaxLayer)
        throw System::Exception::fromMessage("Edit::EditCommand::createObject", "invalid layer index.", nullptr);
    // A layer without a lane yet is empty: the placement needs no lane, so a refused frame makes none.
    const LayerLane& lane = scene.getLayerLane(layer);
    for (auto it = lane.lowerBoundEnd(frame); it != lane.objects.end(); ++it) {
        const Object& other = **it;
        if (start < other.start) {
            if (end >= other.start) end = static_cast<std::int64_t>(other.start) - 1;
            break;
        }
        // The start lies inside this object: keep the length and start right after it.
        const std::int64_t shift = static_cast<std::int64_t>(other.end) - start + 1;
        start += shift;
        end += shift;
    }
    // A project file holds no frame beyond IniValueCheck::kMaxFrame (nor below 0) and drops an object
    // there when it is read back: the default length ends at the last frame, and a start past it (the
    // objects at the frame reach the last one) has no place left.
    if (start < 0 || start > IniValueCheck::kMaxFrame)
        throw System::Exception::fromMessage("Edit::EditCommand::createObject", "invalid frame number.", nullptr);
    end = std::min<std::int64_t>(end, IniValueCheck::kMaxFrame);
    scene.ensureLayer(layer);

    ObjectPtr object =
        scene.createObject(effectName, layer, static_cast<std::int32_t>(start), static_cast<std::int32_t>(end));
    // The creation is recorded before what the callback does to the new object (a filter object's effect,
    // a dropped file's settings): undo runs the records backwards, so those are taken back first and the
    // object then leaves the timeline. Recorded after them, the callback's records ran last and put the
    // object's state back on an object that stayed.
    undo.pushObjectCreate(object);
    if (callback) {
        try {
            callback(object, section);
        } catch (const InputRefused&) {
            // The input told the user why it cannot take the file: the object goes as if never made, and
            // the drop carries on with the next file.
            undo.rollBack(section);
            return nullptr;
        } catch (...) {
            // A half-made object is no object: what the callback recorded and the creation itself are
            // taken back, so that neither the timeline nor the undo history keeps a trace, and the failure
            // goes on to whoever shows the command's errors.
            undo.rollBack(section);
            throw;
        }
    }
    if (scene.getFocusObject() != object) {
        scene.setFocusObjectValue(object);
        section.notifyFocusChanged = 1;
    }
    return object;
}

ObjectCommands::CreateCallback ObjectCommands::dropRequest(const std::wstring* path) {
    return [path](const ObjectPtr& object, UpdateSection& section) {
        // The input effect may look at the neighbours (to fit the object to its media), so the lanes must
        // hold the new object in its place first.
        section.scene->updateLayerLanes();
        if (!path || object->effects.empty()) return;
        const std::shared_ptr<Effect::EffectBase> input = object->effects.front();
        if (input->kind != Effect::EffectBase::kInput) return;
        Effect::ItemCommandRequest request;
        request.kind = Effect::ItemCommandRequest::FileDropped;
        request.section = &section;
        request.object = object;
        request.effect = input;
        request.path = *path;
        // A false answer to a drop is the input's refusal of the file, which it has shown already.
        if (!input->itemCommand(request)) throw InputRefused{};
    };
}

void ObjectCommands::createSection(const ObjectPtr& object, std::int32_t frame) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::createSection", "create section layer=%d frame=%d", object->layer, frame);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectListFlags(section, object);
    addPoint(section, object, frame);
}

void ObjectCommands::createSection(std::int32_t frame) {
    EditService& edit = editService();
    const std::vector<ObjectPtr> targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::createSection", "create section frame=%d num=%d", frame, count(targets));
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectListFlags(section, nullptr);
    for (const ObjectPtr& object : targets)
        if (object->canInsertSection(frame)) addPoint(section, object, frame);
}

void ObjectCommands::deleteSection(const ObjectPtr& object, std::int32_t n) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::deleteSection", "delete section layer=%d frame=%d section=%d", object->layer,
                      object->start, n);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectListFlags(section, object);
    section.openUndoGroup().pushObjectSection(object);
    object->removeSection(n);
}

void ObjectCommands::deleteSection(std::int32_t frame) {
    EditService& edit = editService();
    const std::vector<ObjectPtr> targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::deleteSection", "delete section frame=%d num=%d", frame, count(targets));
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectListFlags(section, nullptr);
    for (const ObjectPtr& object : targets) {
        if (!canDeleteSectionAt(*object, frame)) continue;
        section.openUndoGroup().pushObjectSection(object);
        object->removeSection(object->findSection(frame));
    }
}

bool ObjectCommands::canCreateSectionAt(const Object& object, std::int32_t frame) {
    return object.canInsertSection(frame);
}

// Only a point 1..k standing exactly at the frame can be removed; the start and the end are no points
// that deleteSection removes.
bool ObjectCommands::canDeleteSectionAt(const Object& object, std::int32_t frame) {
    const std::int32_t n = object.findSection(frame);
    return n >= 1 && object.getPointFrame(n) == frame;
}

// Left gaps of the targets B and D (selected) on one layer:
//
//     |--A--|  gap  |--B--|  |--C--|  gap  |--D--|
//     |--A--||--B--|  |--C--||--D--|
//
// C is no target, yet it moves with B: every object right of a closed gap moves by the gaps before it.
void ObjectCommands::removeObjectLeftGap() {
    EditService& edit = editService();
    const std::vector<ObjectPtr> targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::removeObjectLeftGap", "remove left gap num=%d", count(targets));
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setFrameChangeFlags(section);
    Scene& scene = *section.scene;

    LayerFrameRanges gaps;
    for (const ObjectPtr& object : targets) {
        const LayerLane& lane = scene.getLayerLane(object->layer);
        const auto it = lane.lowerBoundEnd(object->start);
        if (lane.index() < 0 || it == lane.objects.end() || *it != object) continue;
        if (it == lane.objects.begin()) {
            if (object->start >= 1) gaps.add(object->layer, 0, object->start - 1);
        } else {
            const Object& previous = **std::prev(it);
            if (static_cast<std::int64_t>(previous.end) + 1 < object->start)
                gaps.add(object->layer, previous.end + 1, object->start - 1);
        }
    }
    edit.clearSelection(false);
    gaps.closeGaps(section);
}

// Inserting N frames at F (with the check box, the object covering F stretches):
//
//     |--A--F--|  |--B--|         ->  |--A--F....N....--|  |--B--|   (B moved right by N)
//     |--A--F--|  |--B--|         ->  |--A--F--|  N  |--B--|         (without it)
void ObjectCommands::insertNullFrame(std::int32_t frame) {
    EditService& edit = editService();
    FrameLengthRequest request = frameLengthRequest(L"空のフレームを挿入", 0, true);
    if (!CommandDialogs::instance().askFrameLength(request) || request.frames < 1) return;
    const std::shared_ptr<Scene> current = edit.getCurrentScene();
    // No frame may pass the last one a project file holds: the count shrinks to what the scene still has
    // room for.
    const std::int32_t room = IniValueCheck::kMaxFrame - std::max(current->length, 0);
    const std::int32_t length = std::min(request.frames, room);
    if (length < 1) return;
    const bool stretch = request.checked;

    System::Log::info("Edit::EditCommand::insertNullFrame", "insert null frame length=%d", length);
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setFrameChangeFlags(section);
    Undo::UndoService& undo = section.openUndoGroup();
    Scene& scene = *section.scene;

    // Moving every object from the frame on by the same count keeps each lane in order, so the lane
    // searches stay valid for the stretch below.
    for (std::int32_t layer = 0; layer <= scene.lastUsedLayer; ++layer) {
        const LayerLane& lane = scene.getLayerLane(layer);
        for (auto it = lane.lowerBoundEnd(frame); it != lane.objects.end(); ++it) {
            const ObjectPtr& object = *it;
            if (object->start < frame) continue;
            undo.pushObjectUpdate(object);
            object->start += length;
            object->end += length;
            scene.markObjectChanged(*object);
        }
    }
    if (!stretch) return;
    for (std::int32_t layer = 0; layer <= scene.lastUsedLayer; ++layer) {
        const LayerLane& lane = scene.getLayerLane(layer);
        const auto it = lane.lowerBoundEnd(frame);
        if (it == lane.objects.end() || (*it)->start > frame) continue;
        const ObjectPtr& object = *it;
        undo.pushObjectUpdate(object);
        // Points after the frame move with the end; a point exactly at the frame moves too, so the
        // inserted frames join the section that ends there.
        const std::int32_t n = object->findSection(frame);
        const std::int32_t first = (n >= 1 && object->getPointFrame(n) == frame) ? n - 1 : n;
        for (std::size_t i = static_cast<std::size_t>(first); i < object->sections.size(); ++i)
            object->sections[i] += length;
        object->end += length;
        scene.markObjectChanged(*object);
    }
}

void ObjectCommands::changeObjectLength() {
    EditService& edit = editService();
    const std::vector<ObjectPtr> targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) return;
    const Object& first = *targets.front();
    FrameLengthRequest request = frameLengthRequest(
        L"オブジェクトの長さを変更", clampFrame(static_cast<std::int64_t>(first.end) - first.start + 1), false);
    if (!CommandDialogs::instance().askFrameLength(request)) return;
    const std::int32_t length = std::max(request.frames, 1);

    System::Log::info("Edit::EditCommand::changeObjectLength", "change object length num=%d length=%d", count(targets),
                      length);
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setFrameChangeFlags(section);
    Undo::UndoService& undo = section.openUndoGroup();
    for (const ObjectPtr& object : targets) {
        undo.pushObjectUpdate(object);
        section.scene->setObjectLength(*object, length);
    }
}

void ObjectCommands::changeSectionLength(const ObjectPtr& object, std::int32_t i) {
    // A negative index names no section: there is nothing to ask for.
    if (!object || i < 0 || i > object->getSectionPointCount()) return;
    FrameLengthRequest request = frameLengthRequest(L"区間の長さを変更", object->getSectionLength(i), false);
    if (!CommandDialogs::instance().askFrameLength(request)) return;
    const std::int32_t length = std::max(request.frames, 1);

    System::Log::info("Edit::EditCommand::changeSectionLength", "change section length section=%d length=%d", i,
                      length);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setFrameChangeFlags(section);
    section.openUndoGroup().pushObjectUpdate(object);
    section.scene->setSectionLength(*object, i, length, false);
}

void ObjectCommands::renameObject(const ObjectPtr& object) {
    if (!object) return;
    TextRequest request;
    request.title = L"オブジェクト名を変更";
    request.caption = L"名前";
    request.text = object->name;
    request.required = false;
    if (!CommandDialogs::instance().askText(request)) return;

    System::Log::info("Edit::EditCommand::renameObject", "rename object layer=%d frame=%d", object->layer,
                      object->start);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.openUndoGroup().pushObjectUpdate(object);
    object->name = std::move(request.text);
}

}  // namespace Edit
