#include "window/ModalDisabler.h"

#include "system/ModalHost.h"
#include "window/WindowService.h"

namespace Window {

namespace {

class WindowModalHost : public Dialog::ModalHost {
public:
    WindowHandle owner() const override { return WindowService::mainWindowHandle(); }
    void runModal(const std::function<void()>& show) override {
        ModalDisabler disabler;
        show();
    }
};

WindowModalHost windowModalHost;

}  // namespace

void installModalHost() { Dialog::setModalHost(&windowModalHost); }

void removeModalHost() {
    if (Dialog::modalHost() == &windowModalHost) Dialog::setModalHost(nullptr);
}

ModalDisabler::ModalDisabler() {
    record(WindowService::mainWindowHandle());
    for (const auto& [window, enabled] : windows_) {
        if (enabled) Platform::Ui::enableWindow(window, false);
    }
}

ModalDisabler::~ModalDisabler() {
    for (const auto& [window, enabled] : windows_) {
        if (enabled) Platform::Ui::enableWindow(window, true);
    }
    const WindowHandle main = WindowService::mainWindowHandle();
    if (main) Platform::Ui::setForegroundWindow(main);
}

void ModalDisabler::record(WindowHandle window) {
    if (!Platform::Ui::isWindow(window)) return;
    // A window recorded twice keeps its first record.
    windows_.emplace(window, Platform::Ui::isWindowEnabled(window));
}

}  // namespace Window
