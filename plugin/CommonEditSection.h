#pragma once
// Plugin::CommonEditSection: the EDIT_SECTION record through which a common plug-in changes the current
// scene inside an edit section the host opened for one of its callbacks, and the EDIT_INFO summary.
//
// Every function acts on the section of the callback that runs; outside a callback, or on another thread
// than the main one, it refuses with a WARN and returns its neutral value (null, 0, false, nothing). No
// host exception leaves a function: failures are logged and give the neutral value. The first change of an
// object, effect or layer in one callback records its before-state for undo; the section's close makes
// everything of the callback one undo step.
//
// OBJECT_HANDLE values are opaque numbers, one per object, checked on every call against weak references
// to the objects: a handle of a deleted or released object gets the neutral value.
//
// Main thread only; insideCallback() may be asked from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "plugin/sdk/PluginSdk.h"

namespace Edit {
class Object;
class Scene;
class UpdateSection;
}  // namespace Edit

namespace Plugin {

class CommonEditSection {
public:
    // The timeline's share, installed from above: the layer and frame at a point (screen coordinates when
    // screen is set, else the last mouse position; true when inside the lane area), the scroll and the
    // selected range (as the timeline sets them), and the view values of EDIT_INFO.
    struct Timeline {
        std::function<bool(bool screen, std::int32_t x, std::int32_t y, std::int32_t& layer, std::int32_t& frame)>
            layerFrameAt;
        std::function<void(std::int32_t layer, std::int32_t frame)> setDisplayLayerFrame;
        std::function<void(std::int32_t start, std::int32_t end)> setSelectRange;
        std::function<void(EDIT_INFO& info)> fillDisplay;
    };
    static Timeline& timeline();

    static EDIT_SECTION* table();
    static EDIT_INFO* info();

    // Makes the section current for one callback on the main thread and fills EDIT_INFO; the scope's end
    // ends the callback (sections may nest only by sharing: the cache-clear handlers share one).
    class CallbackScope {
    public:
        explicit CallbackScope(Edit::UpdateSection& section);
        ~CallbackScope();
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;

    private:
        Edit::UpdateSection* previous_;
    };
    // Counts a callback without a section (project handlers, user-pointer and settings entries):
    // PROJECT_FILE works.
    class PlainCallbackScope {
    public:
        PlainCallbackScope();
        ~PlainCallbackScope();
        PlainCallbackScope(const PlainCallbackScope&) = delete;
        PlainCallbackScope& operator=(const PlainCallbackScope&) = delete;
    };

    // The thread that runs the callbacks (set when the common plug-in service is made).
    static void setMainThread();
    static bool onMainThread();
    // A callback runs on the main thread now.
    static bool insideCallback();
    // A callback with an edit section runs on the main thread now (the edit lock is held: no second one).
    static bool insideSectionCallback();
    // How many callbacks the main thread runs now (any thread may ask).
    static int runningCallbacks();
    // The calling thread is the main one and a callback runs; otherwise one WARN at the place.
    static bool allowed(const char* place);

    static void fillEditInfo(const Edit::Scene& scene, EDIT_INFO& info);

    static OBJECT_HANDLE handleOf(const std::shared_ptr<Edit::Object>& object);
    // The live object of a handle on the timeline, or empty.
    static std::shared_ptr<Edit::Object> objectOf(OBJECT_HANDLE handle);

    // The position of the file drop being handled; -1, -1 outside a drop.
    static void setDropPosition(std::int32_t layer, std::int32_t frame);

    // The effect name and index of a designation: "name", "name:1"; a text after the last ":" that is not
    // an index makes the whole text the name (and so does, at the lookup, an index beyond the object's
    // effects of that name).
    static std::pair<std::wstring, std::int32_t> parseDesignation(const std::wstring& text);
};

}  // namespace Plugin
