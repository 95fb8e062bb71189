/*
 * Holds the one function table and summary record that plug-ins are given, and decides when calls
 * through the table may act. A CallbackScope makes a section current around a plug-in callback and
 * raises the callback count; its end puts the earlier section back. allowed accepts a call only on
 * the main thread with both a section and a running callback. Objects go out as numbers from
 * handleOf and come back through objectOf, which checks them against the timeline again. The
 * section, the count and the handle map live in the shared state().
 */
#include "plugin/CommonEditSection.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "plugin/CommonEditSectionObjects.h"
#include "plugin/CommonEditSectionScene.h"
#include "plugin/CommonEditSectionState.h"
#include "plugin/CommonPluginService.h"
#include "system/Log.h"

namespace Plugin {

namespace {

using namespace SectionCalls;

// The table's first field holds this record's address, so refilling the record in place updates
// what a plug-in reads through the table.
EDIT_INFO gInfo{};

// Filled by position: the order must match the fields of EDIT_SECTION, and two swapped functions
// of the same signature would still compile.
EDIT_SECTION gTable = {
    &gInfo,
    &createObjectFromAlias,
    &findObject,
    &countObjectEffect,
    &getObjectLayerFrame,
    &getObjectAlias,
    &getObjectItemValue,
    &setObjectItemValue,
    &moveObject,
    &deleteObject,
    &getFocusObject,
    &setFocusObject,
    &getProjectFile,
    &getSelectedObject,
    &getSelectedObjectNum,
    &getMouseLayerFrame,
    &posToLayerFrame,
    &isSupportMediaFile,
    &getMediaInfo,
    &createObjectFromMediaFile,
    &createObject,
    &setCursorLayerFrame,
    &setDisplayLayerFrame,
    &setSelectRange,
    &setGridBpm,
    &getObjectName,
    &setObjectName,
    &getLayerName,
    &setLayerName,
    &getSceneName,
    &setSceneName,
    &setSceneSize,
    &setSceneFrameRate,
    &setSceneSampleRate,
};

}  // namespace

// Returned by reference so that the hooks can be installed into it. A hook is empty until then, so
// callers test it before calling.
CommonEditSection::Timeline& CommonEditSection::timeline() {
    static Timeline hooks;
    return hooks;
}

EDIT_SECTION* CommonEditSection::table() { return &gTable; }
EDIT_INFO* CommonEditSection::info() { return &gInfo; }

// The initializer saves the current section before the set-up runs. The count rises last: if the
// set-up throws, no destructor runs and the count is still right.
CommonEditSection::CallbackScope::CallbackScope(Edit::UpdateSection& section) : previous_(state().section) {
    CommonPluginService::setupEditSection(section);
    ++state().callbacks;
}

// Clearing the recorded set lets the next callback save before-states of its own.
CommonEditSection::CallbackScope::~CallbackScope() {
    --state().callbacks;
    state().section = previous_;
    state().recorded.clear();
}

// Raises the count but sets no section, so with none current allowed still refuses edit calls.
CommonEditSection::PlainCallbackScope::PlainCallbackScope() { ++state().callbacks; }
CommonEditSection::PlainCallbackScope::~PlainCallbackScope() { --state().callbacks; }

void CommonEditSection::setMainThread() { state().mainThread = std::this_thread::get_id(); }
bool CommonEditSection::onMainThread() { return std::this_thread::get_id() == state().mainThread; }
int CommonEditSection::runningCallbacks() { return state().callbacks.load(); }
bool CommonEditSection::insideCallback() { return state().callbacks.load() > 0 && onMainThread(); }
// The thread is tested first, so another thread returns before the section is read.
bool CommonEditSection::insideSectionCallback() {
    return onMainThread() && state().section && state().callbacks.load() > 0;
}

// Two separate tests, so that the log tells a wrong thread from a missing section.
bool CommonEditSection::allowed(const char* place) {
    if (!onMainThread()) {
        System::Log::warn(place, "called outside the main thread");
        return false;
    }
    if (!state().section || state().callbacks.load() <= 0) {
        System::Log::warn(place, "called outside an edit section");
        return false;
    }
    return true;
}

// Built in a local record and copied out last, so a display hook that throws leaves the caller's
// record as it was.
void CommonEditSection::fillEditInfo(const Edit::Scene& scene, EDIT_INFO& out) {
    EDIT_INFO info{};
    info.width = scene.width;
    info.height = scene.height;
    info.rate = scene.videoRate;
    info.scale = scene.videoScale;
    info.sample_rate = scene.audioRate;
    info.frame = scene.cursorFrame.load();
    info.layer = scene.cursorLayer;
    std::int32_t frameMax = 0;
    std::int32_t layerMax = 0;
    // Lanes are walked upwards, so the last one with an object gives layer_max. Objects ending at
    // 50 on lane 0 and at 30 on lane 2 give 50 and 2; an empty scene gives 0 and 0.
    for (std::int32_t i = 0; i < scene.getLaneCount(); ++i) {
        const Edit::LayerLane& lane = scene.getLayerLane(i);
        for (const auto& object : lane.objects) {
            if (!object || object->layer < 0) continue;
            frameMax = std::max(frameMax, object->end);
            layerMax = i;
        }
    }
    info.frame_max = frameMax;
    info.layer_max = layerMax;
    info.display_frame_start = scene.displayFrame;
    info.display_layer_start = scene.displayLayer;
    info.select_range_start = scene.selectFrameStart;
    info.select_range_end = scene.selectFrameEnd;
    info.grid_bpm = scene.tempoBpm;
    info.grid_beat = scene.tempoBeat;
    info.grid_offset = scene.tempoOffset;
    info.scene_id = static_cast<std::int32_t>(scene.id);
    if (const auto& fill = timeline().fillDisplay) fill(info);
    out = info;
}

OBJECT_HANDLE CommonEditSection::handleOf(const std::shared_ptr<Edit::Object>& object) {
    if (!object) return nullptr;
    // One is added so that the object with id 0 gets handle 1, not null.
    const std::uint64_t value = object->id + 1;
    state().objects[value] = object;
    return reinterpret_cast<OBJECT_HANDLE>(static_cast<std::uintptr_t>(value));
}

std::shared_ptr<Edit::Object> CommonEditSection::objectOf(OBJECT_HANDLE handle) {
    if (!handle) return nullptr;
    // The handle is only a key and is not dereferenced, so a made-up value simply finds nothing.
    auto found = state().objects.find(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)));
    if (found == state().objects.end()) return nullptr;
    std::shared_ptr<Edit::Object> object = found->second.lock();
    if (!object) {
        state().objects.erase(found);
        return nullptr;
    }
    // Only an object on its lane of the section's scene is the plug-in's to use: one of another scene (or
    // one taken off the timeline) would be changed where it does not stand.
    if (object->layer < 0 || !state().section || !state().section->scene) return nullptr;
    const Edit::LayerLane* lane = scene().findLayerLane(object->layer);
    if (!lane) return nullptr;
    // Stops at the first object starting after this one's end, so only its own stretch of the lane
    // is searched.
    for (auto it = lane->lowerBoundEnd(object->start); it != lane->objects.end() && (*it)->start <= object->end; ++it)
        if (it->get() == object.get()) return object;
    return nullptr;
}

// A layer of 0 or more makes getMouseLayerFrame answer with this position instead of the mouse's.
void CommonEditSection::setDropPosition(std::int32_t layer, std::int32_t frame) {
    state().dropLayer = layer;
    state().dropFrame = frame;
}

std::pair<std::wstring, std::int32_t> CommonEditSection::parseDesignation(const std::wstring& text) {
    const std::size_t colon = text.rfind(L':');
    if (colon == std::wstring::npos) return {text, 0};
    const std::wstring digits = text.substr(colon + 1);
    // "Blur:2" gives "Blur" and 2, while "a:b" and "a:" stay whole with index 0. Nine digits at
    // most keep std::stoi inside a 32-bit int.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return {text, 0};
    return {text.substr(0, colon), std::stoi(digits)};
}

}  // namespace Plugin
