#pragma once
// The EDIT_HANDLE a common plug-in keeps to reach the editor from its own threads: an edit section asked
// for at a time of its choosing (on another thread the request is sent to the main thread, which runs it
// while the asking thread waits), the scene summary, the effect and module lists, the main window and a
// restart.
//
// call_edit_section refuses (false, at once) when it cannot succeed or would hang: during an export, from a
// thread that holds an edit section, inside a plug-in callback that has a section (one without, such as a
// user-pointer entry, may ask), from another thread while the main thread runs a plug-in callback, and once the
// program's release has begun (also when the main window is gone). A failed callback is shown on the main thread and
// answers false, on both paths; a failed enumeration callback is shown too.
//
// The effect and module listings give nothing until every service exists and again from the start of the release;
// the scene summary gives nothing from the start of the release.
//
// The request that travels to the main thread stays the sender's while it waits.
//
// The main window's handle is read on the main thread (at the end of start-up and at each of its own
// requests); other threads are given the handle last read there.

#include <functional>

#include "plugin/sdk/PluginSdk.h"

namespace Event {
class EventService;
}

namespace Plugin {

class CommonEditHandle {
public:
    // The record the main thread runs for command 5 (callback) or 6 (param and callbackParam).
    struct Request {
        void (*callback)(EDIT_SECTION*) = nullptr;
        void* param = nullptr;
        void (*callbackParam)(void*, EDIT_SECTION*) = nullptr;
        bool result = false;
    };

    static void fill(EDIT_HANDLE& handle);
    // Receives commands 5 and 6 on the event service's section hooks.
    static void connect(Event::EventService& events);
    // Runs a request on the main thread; its result is written into the request.
    static void run(Request& request);
    // Refuses requests as start-up not being over (a service's construction, before its plug-ins register).
    static void refuseUntilStarted();
    // Accepts requests (the end of the service's start-up).
    static void startAccepting();
    // Every service exists (the end of the program's start-up): the effect registry and the readers of the
    // built-in inputs are made after the plug-ins have registered, so only from here on do the lists that
    // enum_effect_name and enum_module_info read stay as they are. Until then both list nothing.
    static void settleLists();
    // The program's release begins (its threads are stopped): the services released before this one take
    // the scene and the lists with them while the plug-ins' threads still run, so from here on sections
    // are refused and the summary and the listings give nothing. Returns once the calls that were already
    // reading have ended.
    static void closeForRelease();
    // Refuses every request from now on and lets the requests already on their way finish (refused),
    // handling the main thread's messages with pump until none is left (the service's release).
    static void stopAccepting(const std::function<void()>& pump);
};

}  // namespace Plugin
