/*
 * Holds the current scene and changes its cursor, focus and selection, raising the matching event
 * after a change. Work on the model itself goes through beginEdit, which stops playback and counts
 * the edit, and then a section that holds editLock. Scene switches keep project.displaySceneId,
 * currentScene and the undo service's history in step. The selection methods share the scene's
 * ObjectSelection, and the click methods also read the optional SelectionInput. Most entry points
 * return quietly when there is no current scene.
 */
#include "edit/EditService.h"

#include <algorithm>
#include <cmath>

#include "edit/EffectServiceRegistry.h"
#include "edit/Group.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/ObjectSelection.h"
#include "edit/Scene.h"
#include "edit/SelectionInput.h"
#include "edit/SettingRefresh.h"
#include "edit/commands/EffectMenuCommands.h"
#include "edit/file/ProjectConvert.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectService.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/NumberText.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace Edit {

std::uint64_t EditService::editCounter = 0;

EditService::EditService() : undoService(System::Singleton<Undo::UndoService>::instance()) {
    if (!EffectRegistry::instance())
        if (Effect::EffectService* effects = Effect::EffectService::instance())
            effectRegistry_ = std::make_unique<EffectServiceRegistry>(*effects);
    // Scene 0 becomes current as an edit command without a log line of its own.
    beginEdit();
    // currentScene is still empty at this point; switchScene finds or creates scene 0 and fills it
    // in while the section is open.
    UpdateSection section(currentScene, editLock, this);
    switchScene(0, true);
    EffectMenuCommands::install();
    ProjectConvert::installTrackConverter();
    // Closed by hand rather than at the end of the constructor, because the rebuild step
    // registered next opens a section of its own and the edit lock is not recursive.
    section.close();
    if (auto* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->addRebuildStep(this, [this] { rebuildForLanguage(); });
}

EditService::~EditService() {
    // The step captured this, so it has to go before the members it uses do.
    if (auto* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->removeRebuildSteps(this);
    EffectMenuCommands::remove();
    ProjectConvert::removeTrackConverter();
    // The undo service keeps a plain pointer into the scene. It is cleared before the scene is let
    // go, and only if it still names this scene's history.
    if (undoService && currentScene && undoService->history == &currentScene->undoHistory)
        undoService->history = nullptr;
    currentScene.reset();
}

void EditService::beginEdit() {
    // Stopping playback may write the automatic backup that fell due meanwhile; it holds the model as it
    // is before this edit, so the count that marks a change comes after it.
    if (playerStop_) playerStop_();
    ++editCounter;
}

UpdateSection EditService::beginUpdateSection() { return UpdateSection(currentScene, editLock, this); }

EditReadSection EditService::beginReadSection() { return EditReadSection(editLock, currentScene); }

void EditService::switchScene(std::uint32_t id, bool record) {
    // Runs first, while currentScene and displaySceneId still name the scene being left.
    if (sceneSwitchHook_) sceneSwitchHook_();
    if (record) project.pushSceneHistory(id);
    project.displaySceneId = id;
    currentScene = project.findOrCreateScene(id);
    // The history is a member of the scene, so each change of currentScene must be followed by
    // this line; otherwise undo would go on working on the scene that was left.
    if (undoService) undoService->history = &currentScene->undoHistory;
}

void EditService::rebuildForLanguage() {
    // A section that changes nothing: its close makes the setting windows rebuild and the panels that show
    // objects redraw their texts in the new language.
    beginEdit();
    UpdateSection section = beginUpdateSection();
    section.rebuildSetting = 1;
    section.refreshTimeSetting = 1;
    section.refreshColorSetting = 1;
    section.refreshTextSetting = 1;
    section.notifyObjectUpdated = 1;
}

void EditService::addSettingRefresh(SettingRefresh* window) {
    // Null and repeated registrations are ignored, so one removal is enough. The list does not own
    // the windows: a window must be removed before it is destroyed.
    if (window && std::find(settingRefreshes_.begin(), settingRefreshes_.end(), window) == settingRefreshes_.end())
        settingRefreshes_.push_back(window);
}

void EditService::removeSettingRefresh(SettingRefresh* window) { std::erase(settingRefreshes_, window); }

std::shared_ptr<Scene> EditService::findSceneOrThrow(std::uint32_t id) const {
    std::shared_ptr<Scene> scene = project.findScene(id);
    if (!scene)
        throw System::Exception::fromMessage("Edit::EditService::findSceneOrThrow", "invalid scene index", nullptr);
    return scene;
}

void EditService::setCurrentFrame(std::int32_t frame) {
    Scene* scene = currentScene.get();
    if (!scene) return;
    // The upper bound is raised to 0 for a negative length, since std::clamp needs bounds in
    // order. With length 300, frame 450 becomes 300 and -5 becomes 0.
    frame = std::clamp(frame, 0, std::max(scene->length, 0));
    // The release store makes what this thread wrote earlier visible to a thread that reads the
    // new frame with acquire order.
    scene->cursorFrame.store(frame, std::memory_order_release);
    Event::EventService* events = eventService();
    if (events) events->callListeners(events->changeFrameHandlers, frame);
    if (!options_.moveFrameFollowFocusObject) return;
    // Read after the frame event, so a focus change made by a listener counts. If the focus object
    // covers 10 to 20 and the frame is 25, an object at 25 in the same lane takes the focus; over
    // a gap the old focus stays.
    const std::shared_ptr<Object> focus = scene->getFocusObject();
    if (!focus || (focus->start <= frame && frame <= focus->end)) return;
    std::shared_ptr<Object> next = scene->getLayerLane(focus->layer).findObject(frame);
    if (!next || next == focus) return;
    scene->setFocusObjectValue(next);
    if (events) events->callListeners(events->changeFocusObjectHandlers, next);
}

bool EditService::setCurrentLayer(std::int32_t layer) {
    Scene* scene = currentScene.get();
    if (!scene) return false;
    // The listeners scroll to and repaint the layer they are told, so they get the one that is current.
    layer = std::clamp(layer, 0, std::max(scene->getLaneCount() - 1, 0));
    if (scene->cursorLayer == layer) return false;
    scene->cursorLayer = layer;
    if (Event::EventService* events = eventService()) events->callListeners(events->changeLayerHandlers, layer);
    return true;
}

void EditService::setFocusObject(const std::shared_ptr<Object>& object) {
    Scene* scene = currentScene.get();
    if (!scene || scene->getFocusObject() == object) return;
    scene->setFocusObjectValue(object);
    if (Event::EventService* events = eventService()) {
        // The local copy keeps the object alive and the value steady during the calls, even if a
        // listener changes the pointer that the caller's reference names.
        std::shared_ptr<Object> focus = object;
        events->callListeners(events->changeFocusObjectHandlers, focus);
    }
}

std::wstring EditService::getLayerName(std::int32_t layer) const {
    const LayerLane& lane = currentScene ? currentScene->getLayerLane(layer) : LayerObjectManager::emptyLane();
    // A name given to the layer is returned as it is; only the default prefix is translated.
    if (!lane.layer->name.empty()) return lane.layer->name;
    std::wstring prefix = L"Layer";
    if (Translate::translationActive)
        if (const auto* translate = System::Singleton<Translate::TranslateService>::instance())
            if (const wchar_t* translated = translate->translateName(L"Layer")) prefix = translated;
    // Widened before the addition so that the largest layer number cannot overflow. Layer 0 gives
    // "Layer1" when no translation applies.
    return prefix + std::to_wstring(static_cast<std::int64_t>(layer) + 1);
}

void EditService::parseFrameText(const std::wstring& text, std::int32_t direction) {
    std::size_t leading = 0;
    bool frameCount = false;
    if (!currentScene || !System::readFrameMoveText(text, leading, frameCount)) return;
    std::int64_t count = 0;
    if (frameCount) {
        // Digits beyond any frame count saturate rather than fail; leading zeros add no magnitude.
        const std::wstring whole = text.substr(0, leading);
        // For text made of zeros alone the search finds nothing, and the minimum then keeps the
        // last digit: "000" becomes "0", "007" becomes "7". That leaves std::stoll at least one
        // digit.
        const std::wstring digits = whole.substr(std::min(whole.find_first_not_of(L'0'), whole.size() - 1));
        // Ten digits fit in 64 bits, so std::stoll cannot overflow here; longer numbers skip it
        // and take the limit directly.
        count = digits.size() > 10 ? INT32_MAX : std::min<std::int64_t>(std::stoll(digits), INT32_MAX);
    } else {
        const Scene& scene = *currentScene;
        if (scene.videoScale == 0) return;
        double seconds = 0.0;
        try {
            seconds = std::stod(text);
        } catch (const std::exception&) {
            return;  // more digits than a double holds
        }
        // The small addition makes up for rounding before the fraction is cut off: 0.29 seconds at
        // rate 100 and scale 1 computes to just under 29 and would otherwise move 28 frames. A
        // true fraction is still dropped: 1.5 seconds at 30000 / 1001 is 44.955, so 44 frames.
        const double frames = seconds * scene.videoRate / scene.videoScale + 0.000000001;
        if (!std::isfinite(frames)) return;
        // Clamped while still a double, because converting a value outside the integer's range is
        // undefined.
        count = static_cast<std::int64_t>(std::clamp(std::trunc(frames), -2147483648.0, 2147483647.0));
    }
    // The product of two 32-bit values fits in 64 bits. From frame 12, "5f" with direction -1
    // gives 7; setCurrentFrame then applies the scene's own limits.
    const std::int64_t target = currentScene->getCursorFrame() + static_cast<std::int64_t>(direction) * count;
    setCurrentFrame(static_cast<std::int32_t>(std::clamp<std::int64_t>(target, INT32_MIN, INT32_MAX)));
}

std::wstring EditService::getSceneName(std::int32_t id) const {
    // Without this test -1 would turn into the unsigned id 4294967295.
    if (id < 0) return {};
    const std::shared_ptr<Scene> scene = project.findScene(static_cast<std::uint32_t>(id));
    return scene ? scene->name : std::wstring();
}

void EditService::setFocusSection(const std::shared_ptr<Object>& object, std::int32_t section) {
    if (section == -1 || !object || !currentScene || currentScene->getFocusObject() != object) return;
    // The start for the first section, a point's frame for the sections after it, the end past the last.
    const std::int32_t frame = object->getPointFrame(section);
    // Walks a copy of the list, so the iteration stays valid if a call adds or removes a window.
    // Windows that already show the section keep their cursor.
    for (SettingRefresh* window : std::vector<SettingRefresh*>(settingRefreshes_))
        if (!window->showsSettingSection(section)) window->setSettingCursorFrame(frame);
}

void EditService::notifySelectionChanged() {
    if (Event::EventService* events = eventService()) events->callListeners(events->changeSelectObjectHandlers);
}

// False means nothing changed, which includes an object that was already selected. With notify
// false the caller can make several changes and raise one event for them.
bool EditService::selectObject(const std::shared_ptr<Object>& object, bool notify) {
    if (!object || object->selected || !currentScene) return false;
    currentScene->selection.add(object, *currentScene);
    if (notify) notifySelectionChanged();
    return true;
}

bool EditService::selectGroupObject(ObjectSelection& selection, const std::shared_ptr<Object>& object, Scene& scene) {
    if (!object || object->selected) return false;
    if (object->group) {
        // Selecting one member takes in the whole group, except members already selected and those
        // on locked layers. An object without a group is added without a look at its layer's lock.
        // No event is raised here; that is left to the caller.
        for (const std::shared_ptr<Object>& member : Group::getObjectList(object->group, scene))
            if (!member->selected && !scene.getLayerLane(member->layer).layer->lock) selection.add(member, scene);
    } else {
        selection.add(object, scene);
    }
    return true;
}

void EditService::clearSelection(bool notify) {
    if (!currentScene) return;
    ObjectSelection& selection = currentScene->selection;
    if (selection.objects.empty()) return;
    // The anchor is a plain pointer to one of the selected objects, so it is dropped before the
    // list gives up its references.
    selection.ctrlAnchor = nullptr;
    selection.controlsLayers = 0;
    selection.maxLayer = 0;
    // The flag on each object mirrors its place in the list and must be reset while the list can
    // still reach it; selectObject would refuse an object whose flag stayed set.
    for (const std::shared_ptr<Object>& object : selection.objects) object->selected = 0;
    selection.objects.clear();
    if (notify) notifySelectionChanged();
}

void EditService::setCtrlClickObject(const std::shared_ptr<Object>& object) {
    if (!object || !object->selected || !currentScene || !selectionInput_) return;
    // Stores only the address, without ownership; ctrlToggleSelection compares it with the
    // selected objects and does not dereference it.
    if (selectionInput_->isCtrlDown() && !selectionInput_->isDoubleClickPress())
        currentScene->selection.ctrlAnchor = object.get();
}

void EditService::clickSelectObject(Window::WindowMouse* control, const std::shared_ptr<Object>& object, bool group) {
    if (!currentScene) return;
    if (group) {
        if (!selectGroupObject(currentScene->selection, object, *currentScene)) return;
        notifySelectionChanged();
    } else if (!selectObject(object, true)) {
        return;
    }
    // A hold that is already registered stays as it is; only the first click of a hold names the
    // control and the key.
    if (selectionInput_ && !selectionInput_->hasKeyHoldTarget())
        selectionInput_->setKeyHoldTarget(control, SelectionInput::kCtrlKey);
}

void EditService::ctrlToggleSelection(Window::WindowMouse* control) {
    if (!currentScene) return;
    ObjectSelection& selection = currentScene->selection;
    if (selection.objects.empty()) return;
    SelectionInput* input = selectionInput_;
    if (input && input->isCtrlDown()) {
        if (!input->isDragging() && selection.ctrlAnchor) {
            const auto found =
                std::find_if(selection.objects.begin(), selection.objects.end(),
                             [&](const std::shared_ptr<Object>& o) { return o.get() == selection.ctrlAnchor; });
            if (found != selection.objects.end()) {
                // Holds its own reference, because unselect changes the list that found points
                // into.
                const std::shared_ptr<Object> anchor = *found;
                selection.unselect(anchor);
                notifySelectionChanged();
            }
        }
        if (!input->hasKeyHoldTarget()) input->setKeyHoldTarget(control, SelectionInput::kCtrlKey);
        // The code is read back because an earlier hold may be for something else. Only a hold on
        // the Ctrl key keeps the selection here; with another one the focus test below decides.
        if (input->getKeyHoldCode() == SelectionInput::kCtrlKey) return;
    }
    if (!input || !input->hasFocusControl()) {
        clearSelection(true);
        return;
    }
    if (!input->hasKeyHoldTarget()) input->setKeyHoldTarget(control, SelectionInput::kFocusRelease);
    // With a focus control present the selection outlives this call as long as the hold is for the
    // focus release; under a different hold it is cleared at once.
    if (input->getKeyHoldCode() == SelectionInput::kFocusRelease) return;
    clearSelection(true);
}

}  // namespace Edit
