#include "window/ModalDisabler.h"

#include "window/WindowService.h"

namespace Window {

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
