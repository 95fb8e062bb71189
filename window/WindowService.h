#pragma once
// Window::WindowService: the program's one window service. It creates the main window, owns the main
// message loop (window messages plus the registered wait handles with their callbacks) and routes the
// messages of the program's top-level windows to their hooks. The main window hands every user message
// (an event command from another thread) to the event service.
//
// It also wires the event service's dialog and clipboard commands to their receivers here: the exception
// and error dialogs (Dialog::showException, Dialog::showError) and the clipboard image
// (System::Clipboard::setImage; the sender passes a const System::ClipboardImage* and waits).
//
// The docked panels, floating windows, menu bar, render target, footer and the input lock are not here yet;
// the main window is a plain top-level window.
//
// Closing the main window first asks the close query that the program installs (the save prompt of the
// edit side, which lies above this service); without one the window simply closes.
//
// Threads: everything runs on the main thread. Other threads reach the main window only through the user
// message (Platform::Ui::postUserMessage / sendUserMessage); mainThreadId tells services which thread that is.

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/WindowProcHook.h"

namespace Window {

// Moves a window that lies wholly off the virtual screen back onto it; a partly visible one stays.
void keepWindowOnScreen(WindowHandle window);

class WindowService : public WindowProcHook, public Event::EventInstance {
public:
    // Loads the "Window" group, sets up the window system and creates and shows the main window. Throws
    // ("InitCommonControlsEx", "Window::WindowService::WindowService") when the window system cannot be
    // reached and ("CreateWindowExW", "Window::WindowService::createWindowManager") when the window cannot
    // be created.
    WindowService();
    // Destroys the main window when it still exists (unless the program ends after an exception or for a
    // restart: System::ApplicationFlags), then writes the "Window" group back.
    ~WindowService() override;
    WindowService(const WindowService&) = delete;
    WindowService& operator=(const WindowService&) = delete;

    // Creates and shows the main window; called once by the constructor.
    void createWindowManager();

    // The main loop: returns after the quit message. An exception thrown by a message handler or a wait
    // callback leaves it.
    void processMessage();

    // Adds a handle (platform/os/WaitHandle.h, e.g. a Sync::Timer's) that the loop waits on; the function
    // runs on the main thread each time the handle is signalled. A handle already registered keeps its first
    // function. A callback may register and unregister handles, its own included.
    void registerWaitHandle(int handle, std::function<void()> function);
    // Removes the handle and destroys its function; a handle that is not registered is ignored.
    void unregisterWaitHandle(int handle);

    // An empty or null text means "Mobrix Tavlek2"; an unchanged title does nothing.
    void setTitle(const wchar_t* text);

    // Asked when the main window is to close: false keeps it open. termination is true for a termination
    // signal's close, which must not wait for an answer of the user. Empty: the window closes.
    using CloseQuery = std::function<bool(bool termination)>;
    void setCloseQuery(CloseQuery query) { closeQuery_ = std::move(query); }

    std::intptr_t windowProc(WindowHandle window, Message message, std::uintptr_t wParam,
                             std::intptr_t lParam) override;
    // The procedure of the program's top-level windows: the window's hook answers, else defaultProc.
    static std::intptr_t wndProc(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam);

    // The main window of the running service, or 0.
    static WindowHandle mainWindowHandle();

    WindowHandle mainWindow = 0;
    std::thread::id mainThreadId = std::this_thread::get_id();
    std::wstring title = L"Mobrix Tavlek2";
    std::unordered_map<int, std::function<void()>> waitHandles;

    // Section "Window" of mobrix2.ini: the last normal position and size, and 1 while maximised.
    System::Config::Group config{"Window"};
    System::Config::Int x{config, "x", 0};
    System::Config::Int y{config, "y", 0};
    System::Config::Int w{config, "w", 1280};
    System::Config::Int h{config, "h", 720};
    System::Config::Int zoom{config, "zoom", 0};
    System::Config::GroupBinding configBinding{config};

private:
    void serveWaitHandle(int handle);
    void connectEventCommands();

    CloseQuery closeQuery_;
};

}  // namespace Window
