#include "system/EventService.h"

#include <memory>

#include "system/Clipboard.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/MessageBox.h"

namespace Event {

namespace {
constexpr const char* kPlace = "Event::EventService::processEventCommandMessage";
constexpr std::int64_t kTaskBound = 16;
}  // namespace

EventService::EventService() : Worker::WorkerThread("EventTaskWorker") { semaphore().setMax(kTaskBound); }

EventService::~EventService() { stop(); }

std::vector<EventListBase*> EventService::allLists() {
    return {&changeFrameHandlers,
            &changeDisplayFrameHandlers,
            &changeSelectFrameHandlers,
            &changeFocusObjectHandlers,
            &changeLayerHandlers,
            &changeSettingSectionHandlers,
            &updateSettingSectionHandlers,
            &changeSceneHandlers,
            &changeModifiedHandlers,
            &renderVideoHandlers,
            &renderAudioHandlers,
            &updateWaveformHandlers,
            &updateObjectHandlers,
            &updateLayerHandlers,
            &changeSelectObjectHandlers,
            &updateBookmarkHandlers,
            &changePlayStateHandlers,
            &applicationBeginHandlers,
            &applicationEndHandlers,
            &loadProjectHandlers,
            &saveProjectHandlers,
            &callEditSectionHook,
            &callEditSectionWithParamHook,
            &showExceptionHook,
            &showErrorHook,
            &updateLayoutHook,
            &setClipboardImageHook,
            &outputFileEndHook,
            &applicationRestartHook,
            &histogramVisibleHook,
            &histogramUpdateHook};
}

void EventService::unregisterInstance(EventInstance* owner) {
    const std::vector<EventListBase*> lists = allLists();
    std::vector<std::shared_ptr<const void>> removed;
    std::lock_guard lock(mutex_);
    for (EventListBase* list : lists) list->removeOwner(owner, removed);
    // removed is declared before the lock, so the records are destroyed after it is released.
}

void EventService::processEventCommandMessage(std::uintptr_t wParam, std::intptr_t lParam) {
    if (wParam == std::uintptr_t(EventCommandType::WorkerException)) {
        std::unique_ptr<System::Exception::Error> owned(reinterpret_cast<System::Exception::Error*>(lParam));
        if (!owned) return;
        System::Exception::Error copy = *owned;
        owned.reset();
        // Leaves the message loop: the program ends by the abnormal-exit path.
        throw copy;
    }
    // A command that fails (a panel's handler of a rendered frame, the export's end, a relayout) shows its
    // error and the editor goes on, as a failing menu command does.
    Dialog::runUserCommand([&] { runEventCommand(wParam, lParam); });
}

void EventService::runEventCommand(std::uintptr_t wParam, std::intptr_t lParam) {
    const int frame = static_cast<int>(lParam);
    switch (wParam) {
        case std::uintptr_t(EventCommandType::RenderVideoEdit):
            callListeners(renderVideoHandlers, 1, frame);
            return;
        case std::uintptr_t(EventCommandType::RenderAudioEdit):
            callListeners(renderAudioHandlers, 1, frame);
            return;
        case std::uintptr_t(EventCommandType::RenderVideoScene):
            callListeners(renderVideoHandlers, 2, frame);
            return;
        case std::uintptr_t(EventCommandType::RenderAudioScene):
            callListeners(renderAudioHandlers, 2, frame);
            return;
        case std::uintptr_t(EventCommandType::UpdateWaveform):
            callListeners(updateWaveformHandlers);
            return;
        case std::uintptr_t(EventCommandType::CallEditSection):
            if (auto hook = hookFunction(callEditSectionHook)) (*hook)(lParam);
            return;
        case std::uintptr_t(EventCommandType::CallEditSectionWithParam):
            if (auto hook = hookFunction(callEditSectionWithParamHook)) (*hook)(lParam);
            return;
        case std::uintptr_t(EventCommandType::ShowException): {
            std::unique_ptr<System::Exception::Error> owned(reinterpret_cast<System::Exception::Error*>(lParam));
            if (!owned) return;
            if (auto hook = hookFunction(showExceptionHook))
                (*hook)(*owned);
            else
                System::Log::error(kPlace, "%s", owned->what());  // no dialog yet: the text is not lost
            return;
        }
        case std::uintptr_t(EventCommandType::ShowError): {
            std::unique_ptr<std::wstring> owned(reinterpret_cast<std::wstring*>(lParam));
            if (!owned) return;
            if (auto hook = hookFunction(showErrorHook))
                (*hook)(*owned);
            else
                System::Log::error(kPlace, L"%s", *owned);  // no dialog yet: the text is not lost
            return;
        }
        case std::uintptr_t(EventCommandType::UpdateLayout):
            if (auto hook = hookFunction(updateLayoutHook)) (*hook)();
            return;
        case std::uintptr_t(EventCommandType::SetClipboardImage): {
            std::unique_ptr<System::OwnedClipboardImage> owned(reinterpret_cast<System::OwnedClipboardImage*>(lParam));
            if (!owned) return;
            const System::ClipboardImage image = owned->view();
            if (auto hook = hookFunction(setClipboardImageHook)) (*hook)(reinterpret_cast<std::intptr_t>(&image));
            return;
        }
        case std::uintptr_t(EventCommandType::OutputFileEnd):
            if (auto hook = hookFunction(outputFileEndHook)) (*hook)();
            return;
        case std::uintptr_t(EventCommandType::ApplicationRestart):
            if (auto hook = hookFunction(applicationRestartHook)) (*hook)();
            return;
        case std::uintptr_t(EventCommandType::UpdateHistogram): {
            // Without a shown histogram panel the computed histograms stay where they are.
            const auto visible = hookFunction(histogramVisibleHook);
            const auto update = hookFunction(histogramUpdateHook);
            if (visible && update && (*visible)()) (*update)();
            return;
        }
        default:
            System::Log::warn(kPlace, "unknown EventCommandType.");
            return;
    }
}

void EventService::postTask(EventCommandType code, std::function<void()> task) {
    const auto tag = static_cast<std::uint32_t>(code);
    cancel(tag);
    post(tag, [tag, task = std::move(task)]() {
        task();
        postEventCommand(tag, 0);
    });
}

}  // namespace Event
