#pragma once
// Event::EventService: the program's notice board and the main thread's mailbox.
//
// Panels, controls, the player and plug-ins register handlers on the named lists below; the edit model,
// the player, the render results and the application's start and end raise a list, which calls its
// handlers in registration order. Worker threads post event commands (system/EventCommandType.h) to the
// main window, whose procedure hands them to processEventCommandMessage on the main thread. The service is
// also the small worker "EventTaskWorker" (at most 16 waiting tasks) that runs panels' background work and
// posts a command when a task is done (postTask).
//
// Commands whose receivers belong to later services (plug-in edit calls, dialogs, layout, clipboard image,
// export end, restart, histogram) reach them through the command hooks, each set by its owner and cleared
// when the owner goes (Event::EventInstance).
//
// Threads: lists are raised on the main thread. Registering, unregistering and raising are safe from any
// thread; handlers run on the raising thread, without any lock held. A raise calls the records that the
// list held when it started; a record removed meanwhile (its owner destroyed by an earlier handler, or a
// section that unregisters itself) is skipped, and a record added meanwhile is called from the next raise.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "system/EventCommandType.h"
#include "system/WorkerThread.h"

namespace Edit {
class Object;
}

namespace Event {

class EventInstance;

// One record of a list: the owner (a key only), the handler and what the handler belongs to, for reports
// of its failures (may be empty).
template <typename... A>
struct EventHandler {
    EventInstance* owner = nullptr;
    std::function<void(A...)> handler;
    std::wstring name;
};

// A handler that threw during callEachListener: its record's name and the error's text.
struct ListenerFailure {
    std::wstring name;
    std::string message;
};

class EventListBase {
public:
    virtual ~EventListBase() = default;

protected:
    friend class EventService;
    // Moves the owner's records into removed, so that they are destroyed after the lock is released
    // (a handler's captures may unregister others when they go).
    virtual void removeOwner(EventInstance* owner, std::vector<std::shared_ptr<const void>>& removed) = 0;
};

// A handler list; records keep registration order. Change it only through the service.
template <typename... A>
class EventList : public EventListBase {
private:
    friend class EventService;
    struct Record {
        EventHandler<A...> handler;
        std::atomic<bool> active{true};
    };

    void removeOwner(EventInstance* owner, std::vector<std::shared_ptr<const void>>& removed) override {
        std::erase_if(records_, [owner, &removed](const std::shared_ptr<Record>& record) {
            if (record->handler.owner != owner) return false;
            record->active.store(false, std::memory_order_release);
            removed.push_back(record);
            return true;
        });
    }

    std::vector<std::shared_ptr<Record>> records_;
};

// The one receiver of an event command; set by its owner, cleared with it.
template <typename Signature>
class CommandHook;
template <typename R, typename... A>
class CommandHook<R(A...)> : public EventListBase {
private:
    friend class EventService;
    void removeOwner(EventInstance* owner, std::vector<std::shared_ptr<const void>>& removed) override {
        if (owner_ != owner || !function_) return;
        owner_ = nullptr;
        removed.push_back(std::move(function_));
    }

    EventInstance* owner_ = nullptr;
    std::shared_ptr<const std::function<R(A...)>> function_;
};

class EventService : public Worker::WorkerThread {
public:
    EventService();
    // Stops and joins the event-task worker before the lists go.
    ~EventService();

    // The 21 handler lists, in this order.
    EventList<int> changeFrameHandlers;                                   // frame
    EventList<int, int> changeDisplayFrameHandlers;                       // first frame, frame count
    EventList<int, int> changeSelectFrameHandlers;                        // start, end (-1: open end)
    EventList<std::shared_ptr<Edit::Object>&> changeFocusObjectHandlers;  // focus object, maybe empty
    EventList<int> changeLayerHandlers;                                   // layer
    EventList<int> changeSettingSectionHandlers;                          // section point the setting cursor moved to
    EventList<int> updateSettingSectionHandlers;                          // section the setting window shows
    EventList<int> changeSceneHandlers;                                   // scene id
    EventList<bool> changeModifiedHandlers;                               // modified
    EventList<int, int> renderVideoHandlers;                              // source, frame
    EventList<int, int> renderAudioHandlers;                              // source, frame
    EventList<> updateWaveformHandlers;
    EventList<std::shared_ptr<Edit::Object>&> updateObjectHandlers;  // changed object; empty = any
    EventList<> updateLayerHandlers;
    EventList<> changeSelectObjectHandlers;
    EventList<> updateBookmarkHandlers;
    EventList<int, bool> changePlayStateHandlers;  // play mode, playing
    EventList<> applicationBeginHandlers;
    EventList<> applicationEndHandlers;
    EventList<> loadProjectHandlers;
    EventList<> saveProjectHandlers;

    // Receivers of the commands that later services serve.
    CommandHook<void(std::intptr_t callback)> callEditSectionHook;            // 5
    CommandHook<void(std::intptr_t parameter)> callEditSectionWithParamHook;  // 6
    CommandHook<void(const std::exception&)> showExceptionHook;               // 8
    CommandHook<void(const std::wstring&)> showErrorHook;                     // 9
    CommandHook<void()> updateLayoutHook;                                     // 10
    CommandHook<void(std::intptr_t image)> setClipboardImageHook;             // 11: a System::ClipboardImage*
    CommandHook<void()> outputFileEndHook;                                    // 12
    CommandHook<void()> applicationRestartHook;                               // 13
    CommandHook<bool()> histogramVisibleHook;                                 // 14: is the panel shown
    CommandHook<void()> histogramUpdateHook;                                  // 14: show the computed ones

    // Appends one record at the end of the list; no check for duplicates.
    template <typename... A>
    void addListener(EventList<A...>& list, EventInstance* owner,
                     std::type_identity_t<std::function<void(A...)>> handler, std::wstring name = {}) {
        auto record = std::make_shared<typename EventList<A...>::Record>();
        record->handler.owner = owner;
        record->handler.handler = std::move(handler);
        record->handler.name = std::move(name);
        std::lock_guard lock(mutex_);
        list.records_.push_back(std::move(record));
    }

    // Calls each record's handler in registration order. An exception from a handler passes to the caller
    // and the records after it are not called; an empty handler throws std::bad_function_call.
    template <typename... A>
    void callListeners(EventList<A...>& list, std::type_identity_t<A>... args) {
        std::vector<std::shared_ptr<typename EventList<A...>::Record>> records;
        {
            std::lock_guard lock(mutex_);
            records = list.records_;
        }
        for (const auto& record : records) {
            if (!record->active.load(std::memory_order_acquire)) continue;
            record->handler.handler(args...);
        }
    }

    // Calls every record's handler like callListeners, but a handler's exception stops only that handler:
    // the later ones are still called, and the failures come back in call order.
    template <typename... A>
    std::vector<ListenerFailure> callEachListener(EventList<A...>& list, std::type_identity_t<A>... args) {
        std::vector<std::shared_ptr<typename EventList<A...>::Record>> records;
        {
            std::lock_guard lock(mutex_);
            records = list.records_;
        }
        std::vector<ListenerFailure> failures;
        for (const auto& record : records) {
            if (!record->active.load(std::memory_order_acquire)) continue;
            try {
                record->handler.handler(args...);
            } catch (const std::exception& error) {
                failures.push_back({record->handler.name, error.what()});
            }
        }
        return failures;
    }

    // The owners of a list's records, in order.
    template <typename... A>
    std::vector<EventInstance*> owners(const EventList<A...>& list) const {
        std::lock_guard lock(mutex_);
        std::vector<EventInstance*> result;
        for (const auto& record : list.records_) result.push_back(record->handler.owner);
        return result;
    }

    // Makes the owner's function the hook's receiver, replacing the previous one.
    template <typename R, typename... A>
    void setCommandHook(CommandHook<R(A...)>& hook, EventInstance* owner,
                        std::type_identity_t<std::function<R(A...)>> function) {
        auto shared = function ? std::make_shared<const std::function<R(A...)>>(std::move(function)) : nullptr;
        std::lock_guard lock(mutex_);
        hook.owner_ = shared ? owner : nullptr;
        hook.function_.swap(shared);
        // The replaced receiver goes with shared, after the lock (declared before it).
    }

    // Removes every record and hook of the owner; the other records keep their order.
    void unregisterInstance(EventInstance* owner);

    // Runs one event command on the main thread (called for the main window's user message). The payloads
    // of WorkerException, ShowException and ShowError are destroyed on every path. WorkerException throws
    // the worker's exception, which leaves the message loop; any other command's error is shown (like a
    // failing menu command's) and the editor goes on. An unknown code logs a warning.
    void processEventCommandMessage(std::uintptr_t wParam, std::intptr_t lParam);

    // Cancels the queued tasks of this code, then queues the task under the code; when it has run on the
    // event-task worker, the command code is posted to the main window (payload 0).
    void postTask(EventCommandType code, std::function<void()> task);

private:
    void runEventCommand(std::uintptr_t wParam, std::intptr_t lParam);

    template <typename R, typename... A>
    std::shared_ptr<const std::function<R(A...)>> hookFunction(const CommandHook<R(A...)>& hook) const {
        std::lock_guard lock(mutex_);
        return hook.function_;
    }

    std::vector<EventListBase*> allLists();

    mutable std::mutex mutex_;  // guards the lists' records and the hooks, never held while calling out
};

}  // namespace Event
