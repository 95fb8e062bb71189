/*
 * Keeps the program's windows from taking input while something modal is open, and lends the same
 * protection to lower-level dialogs through a ModalHost. The constructor runs the playback hook,
 * records the windows with their enabled state, then disables them; the destructor undoes this
 * from the record.
 */
#include "window/ModalDisabler.h"

#include "system/ModalHost.h"
#include "system/Singleton.h"
#include "window/WindowClient.h"
#include "window/WindowFloating.h"
#include "window/WindowService.h"

namespace Window {

namespace {

class WindowModalHost : public Dialog::ModalHost {
public:
    WindowHandle owner() const override { return WindowService::mainWindowHandle(); }
    void runModal(const std::function<void()>& show) override {
        // Released by scope, so the windows come back even when show throws.
        ModalDisabler disabler;
        show();
    }
};

WindowModalHost windowModalHost;

std::function<void()>& playbackStop() {
    // A local static is built on first use, so the hook can be set whatever the order of static
    // initialisation.
    static std::function<void()> stop;
    return stop;
}

}  // namespace

void ModalDisabler::setPlaybackStop(std::function<void()> stop) { playbackStop() = std::move(stop); }

void installModalHost() { Dialog::setModalHost(&windowModalHost); }

void removeModalHost() {
    // Another host installed in the meantime stays in place.
    if (Dialog::modalHost() == &windowModalHost) Dialog::setModalHost(nullptr);
}

ModalDisabler::ModalDisabler() {
    // A dialog over a playing preview would freeze the picture while the queued sound plays on.
    // A copy: stopping may replace the hook.
    if (const std::function<void()> stop = playbackStop()) stop();
    record(WindowService::mainWindowHandle());
    if (const WindowService* service = System::Singleton<WindowService>::instance()) {
        for (const WindowService::WindowClientReference* reference : service->clientReferences()) {
            WindowClient* client = reference->client;
            if (client && client->isFloating() && client->floatingWindow()) record(client->floatingWindow()->window());
        }
    }
    // Disabling starts only after all windows are recorded, so each flag tells the state from
    // before this object touched any of them.
    for (const auto& [window, enabled] : windows_) {
        if (enabled) Platform::Ui::enableWindow(window, false);
    }
}

ModalDisabler::~ModalDisabler() {
    // Enabling comes before activation, because a disabled window cannot take the user's input.
    for (const auto& [window, enabled] : windows_) {
        if (enabled) Platform::Ui::enableWindow(window, true);
    }
    if (active_.activate()) return;
    const WindowHandle main = WindowService::mainWindowHandle();
    if (main) Platform::Ui::setForegroundWindow(main);
}

void ModalDisabler::record(WindowHandle window) {
    // Leaves out null and destroyed handles, such as the main window's before it is created.
    if (!Platform::Ui::isWindow(window)) return;
    // A window recorded twice keeps its first record.
    windows_.emplace(window, Platform::Ui::isWindowEnabled(window));
}

}  // namespace Window
