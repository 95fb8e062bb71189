/*
 * Takes the edit lock exclusively for one stack object and, on closing, turns the flags gathered
 * during the edit into lane upkeep, an undo commit, window refreshes and events. The explicit
 * close and the destructor share runClose, which hands its first failure back as a value, so one
 * can throw it and the other log it. Work on the model comes before the unlock; windows and
 * listeners come after it. The count of sections held by the thread is raised and lowered together
 * with the lock.
 */
#include "edit/UpdateSection.h"

#include <exception>

#include "edit/EditService.h"
#include "edit/ReaderYield.h"
#include "edit/Scene.h"
#include "edit/SettingRefresh.h"
#include "edit/undo/UndoService.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/SyncRwLock.h"

namespace Edit {

namespace {

constexpr const char* kPlace = "Edit::UpdateSection::close";
constexpr const char* kDestructorPlace = "Edit::UpdateSection::~UpdateSection";

// Called while the base is being constructed, before the lock is taken. A service without an undo
// service of its own falls back to the singleton.
Undo::UndoService* undoServiceOf(EditService* service) {
    if (service && service->undoService) return service->undoService;
    return System::Singleton<Undo::UndoService>::instance();
}

// Runs one closing step; the first failure is kept for later, the others are logged.
template <typename F>
void runStep(std::exception_ptr& failure, F&& step) {
    // Catching here is what lets the close go on to the unlock and the later steps. If the commit
    // and then a window refresh fail, the commit's exception is kept and the refresh's text is
    // logged.
    try {
        step();
    } catch (const std::exception& error) {
        if (!failure)
            failure = std::current_exception();
        else
            System::Log::error(kPlace, "%s", error.what());
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
}

}  // namespace

UpdateSection::UpdateSection(std::shared_ptr<Scene> scene, Sync::RwLock& lock)
    : UpdateSection(std::move(scene), lock, System::Singleton<EditService>::instance()) {}

UpdateSection::UpdateSection(std::shared_ptr<Scene> scene, Sync::RwLock& lock, EditService* service)
    : EditSection(std::move(scene), undoServiceOf(service)), service_(service) {
    // Checked before the lock is touched, so a throw here leaves nothing to release.
    if (heldSectionCount() != 0)
        throw System::Exception::fromMessage("Edit::UpdateSection::UpdateSection",
                                             "edit section already held by this thread.", nullptr);
    // The uncontended case takes the lock at once and asks no reader to yield.
    if (!lock.try_lock()) {
        // A frame's walk holds the model: its scripts end now rather than at their own pace, and the walk
        // draws its frame again after this edit.
        const ReaderYield yield;
        lock.lock();
    }
    lock_ = &lock;
    // Remembered so that the close takes back exactly what was added here.
    count_ = 1;
    addHeldSections(1);
}

void UpdateSection::closeLocked(std::exception_ptr& failure) {
    if (scene) {
        if (refreshLanes) runStep(failure, [&] { scene->updateLayerLanes(); });
        // A focus object that left the timeline is dropped, and the focus change is announced.
        runStep(failure, [&] {
            const std::shared_ptr<Object> focus = scene->getFocusObject();
            // Layer -1 marks an object that is no longer on the timeline. The flag set below is
            // read by runClose after the unlock.
            if (focus && focus->layer == -1) {
                scene->setFocusObjectValue(nullptr);
                notifyFocusChanged = 1;
            }
        });
    }
    if (undoGroupOpen && undoService_) runStep(failure, [&] { undoService_->commit(); });
    lock_->unlock();
    lock_ = nullptr;
    // Must drop before any handler runs: the constructor refuses a new section while this thread's
    // count is not zero.
    addHeldSections(-count_);
    count_ = 0;
}

void UpdateSection::close() {
    if (closed_) return;
    // Set before the work, so when the rethrow below unwinds the section, its destructor does not
    // close it again.
    closed_ = true;
    if (const std::exception_ptr failure = runClose()) std::rethrow_exception(failure);
}

UpdateSection::~UpdateSection() {
    if (closed_) return;
    closed_ = true;
    try {
        // Rethrown only to reach the handlers below, which need the exception's type to log its
        // text.
        if (const std::exception_ptr failure = runClose()) std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        System::Log::error(kDestructorPlace, "%s", error.what());
    } catch (...) {
        System::Log::error(kDestructorPlace, "unknown exception while closing the edit section.");
    }
}

std::exception_ptr UpdateSection::runClose() {
    std::exception_ptr failure;
    if (lock_) closeLocked(failure);

    if (service_) {
        // A local copy of the list, so a window registering during a step does not disturb these
        // loops.
        const std::vector<SettingRefresh*> windows = service_->getSettingRefreshes();
        if (resetSettingSection)
            for (SettingRefresh* window : windows) runStep(failure, [&] { window->resetSettingSection(); });
        // A rebuild takes precedence: with both flags set, the values are not refreshed
        // separately.
        if (rebuildSetting) {
            for (SettingRefresh* window : windows) runStep(failure, [&] { window->rebuildSetting(); });
        } else if (refreshSettingValues) {
            for (SettingRefresh* window : windows) runStep(failure, [&] { window->refreshSettingValues(); });
        }
        if (refreshTimeSetting)
            for (SettingRefresh* window : windows) runStep(failure, [&] { window->refreshTimeSetting(targetObject); });
        if (refreshColorSetting)
            for (SettingRefresh* window : windows) runStep(failure, [&] { window->refreshColorSetting(); });
        if (refreshTextSetting)
            for (SettingRefresh* window : windows) runStep(failure, [&] { window->refreshTextSetting(); });
    }

    if (Event::EventService* events = eventService()) {
        if (notifyObjectUpdated)
            runStep(failure, [&] { events->callListeners(events->updateObjectHandlers, targetObject); });
        if (notifyLayerUpdated) runStep(failure, [&] { events->callListeners(events->updateLayerHandlers); });
        if (notifySceneChanged)
            runStep(failure, [&] { events->callListeners(events->changeSceneHandlers, static_cast<int>(sceneId)); });
        if (notifyFocusChanged)
            runStep(failure, [&] {
                // Read now rather than at the edit, so listeners get a null focus when the close
                // has just dropped it.
                std::shared_ptr<Object> focus = scene ? scene->getFocusObject() : nullptr;
                events->callListeners(events->changeFocusObjectHandlers, focus);
            });
        if (notifyCursorFrame)
            runStep(failure,
                    [&] { events->callListeners(events->changeFrameHandlers, scene ? scene->getCursorFrame() : 0); });
        if (notifyCursorLayer)
            runStep(failure,
                    [&] { events->callListeners(events->changeLayerHandlers, scene ? scene->cursorLayer : 0); });
    }

    // Released only after the last listener has run, since the steps above still pass them on.
    targetObject.reset();
    scene.reset();
    // The section's own handler records go with the event-instance base.
    return failure;
}

}  // namespace Edit
