#pragma once
// Window::ModalDisabler: a scope object that every modal dialog, message box and file dialog of the program
// holds while it is open. It stops playback first, then disables the program's windows that are enabled
// (the main window and every floating panel's window) and, when it goes, enables exactly those again and gives the
// foreground back to the window that was active before (a dialog over which this one opened stays on top), else to
// the main window. Nested disablers therefore work: an inner one finds everything disabled and re-enables
// nothing. Main thread only.

#include <functional>
#include <unordered_map>

#include "platform/ui/Input.h"
#include "window/WindowProcHook.h"

namespace Window {

class ModalDisabler {
public:
    ModalDisabler();
    ~ModalDisabler();
    ModalDisabler(const ModalDisabler&) = delete;
    ModalDisabler& operator=(const ModalDisabler&) = delete;

    // The player's stop (keeping no position), installed by the program while its player exists.
    static void setPlaybackStop(std::function<void()> stop);

private:
    void record(WindowHandle window);

    // The window that was active before the dialog: it gets the foreground back.
    Platform::Ui::ActiveWindowRecord active_;
    // Each recorded window and whether it was enabled.
    std::unordered_map<WindowHandle, bool> windows_;
};

// The window service's modal host (Dialog::ModalHost) for the boxes and dialogs that sit below the windows:
// the main window owns them and a ModalDisabler is held while one is open. The window service installs it
// when it is created and removes it when it goes.
void installModalHost();
void removeModalHost();

}  // namespace Window
