#pragma once
// Dialog::ModalHost: who owns the program's message boxes and file dialogs, and how the program's other
// windows are kept disabled while one is open. The window service installs its host while it exists (the
// main window as owner, its modal disabler as the scope); without a host a box or dialog has no owner and is
// modal to the whole program. The boxes and dialogs here sit below the windows, so they ask the host
// instead of the window service.
// Main thread only.

#include <functional>

#include "platform/ui/Window.h"

namespace Dialog {

class ModalHost {
public:
    virtual ~ModalHost() = default;

    // The window that owns boxes and dialogs; 0 while there is none.
    virtual Platform::Ui::WindowHandle owner() const = 0;
    // Runs show while the program's windows are disabled; nested calls are allowed.
    virtual void runModal(const std::function<void()>& show) = 0;
};

// Installs the host (null removes it). The host must outlive its installation.
void setModalHost(ModalHost* host);
ModalHost* modalHost();

// The host's owner, or 0 without a host.
Platform::Ui::WindowHandle modalOwner();
// Runs show under the host's scope, or directly without a host.
void runModal(const std::function<void()>& show);

}  // namespace Dialog
