/*
 * Keeps the table from window handle to hook that WindowService::wndProc consults for each
 * message, and supplies the common fallback handling, in which Destroy also clears the window's
 * entry.
 */
#include "window/WindowProcHook.h"

#include <unordered_map>

#include "platform/ui/Application.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "window/DropTarget.h"
#include "window/WindowService.h"

namespace Window {

namespace {

std::unordered_map<WindowHandle, WindowProcHook*>& hooks() {
    static std::unordered_map<WindowHandle, WindowProcHook*> map;
    return map;
}

}  // namespace

std::intptr_t WindowProcHook::defaultProc(WindowHandle window, Message message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    if (message == Message::Destroy) {
        // Once the entry is gone, hookOf answers null, so wndProc sends later messages of this
        // window here instead of to its former hook; erasing a missing entry does nothing.
        hooks().erase(window);
        // A window made without its drop target (before the service existed) has none to revoke.
        try {
            DropTarget::Revoke(window);
        } catch (const std::exception& e) {
            System::Log::warn("Window::WindowProcHook::defaultProc", "%s", e.what());
        }
        WindowService* service = System::Singleton<WindowService>::instance();
        if (!service || service->mainWindow == window) Platform::Ui::postQuitMessage(0);
        return 0;
    }
    return Platform::Ui::defaultWindowProc(window, message, wParam, lParam);
}

void WindowProcHook::setHook(WindowHandle window, WindowProcHook* hook) {
    if (hook) {
        // Replaces an earlier hook. The table does not own it, so the owner must clear the entry
        // before it dies, as ~WindowService does.
        hooks()[window] = hook;
    } else {
        hooks().erase(window);
    }
}

WindowProcHook* WindowProcHook::hookOf(WindowHandle window) {
    // Unlike operator[], find adds no null entry for an unknown window.
    auto found = hooks().find(window);
    return found == hooks().end() ? nullptr : found->second;
}

}  // namespace Window
