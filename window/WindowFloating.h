#pragma once
// Window::WindowFloating: the top-level window of a panel that floats. The panel owns it and creates it in
// its constructor; the window is destroyed with the panel (docking or floating rebuilds the panel).
//
// The panel's rectangle is the window's whole client area; the window's position and size are kept in the
// panel's "x", "y", "w", "h" and "zoom" values (the last normal placement, 1 while maximised). Closing the
// window hides the panel (the window service's toggle); the window service shows or hides the window by the
// panel's hide value at every layout update.
//
// The window's own commands ("ウィンドウを統合" docks the panel again, then a separating line) are kept in a
// command map with ids from 50000, for the window menu that the platform side shows.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/RenderTargetWindow.h"
#include "window/WindowProcHook.h"

namespace Window {

class WindowClient;

class WindowFloating : public WindowProcHook {
public:
    static constexpr std::uint32_t kFirstCommandId = 50000;
    static constexpr std::int32_t kMinimumSize = 128;

    explicit WindowFloating(WindowClient& client) : client_(client) {}
    // Makes the main window the active one, then destroys this window.
    ~WindowFloating() override;
    WindowFloating(const WindowFloating&) = delete;
    WindowFloating& operator=(const WindowFloating&) = delete;

    // Creates the window at the panel's stored place (moved back onto the screen when it lies off every
    // screen) and registers its commands. Throws ("CreateWindowExW", "Window::WindowFloating::createWindow").
    void createWindow();

    // Registers the function under the next id (50000 + the number of commands) with its translated text.
    std::uint32_t insertSystemMenuItem(const std::wstring& text, std::function<void()> function);
    // A separating line after the commands so far (id 0, no text); none right after another one.
    void insertSystemMenuSeparator();
    // Runs the command of the id; false for an id that is not in the map.
    bool runSystemCommand(std::uint32_t id);
    struct SystemMenuItem {
        std::uint32_t id = 0;
        std::wstring text;
    };
    const std::vector<SystemMenuItem>& systemMenuItems() const { return menuItems_; }

    std::intptr_t windowProc(WindowHandle window, Message message, std::uintptr_t wParam,
                             std::intptr_t lParam) override;

    WindowHandle window() const { return window_; }
    WindowClient& client() const { return client_; }

    // The window's own drawing target, with its brushes and icons; made with the window.
    Media::RenderTargetWindow renderTarget;

private:
    WindowClient& client_;
    std::unordered_map<std::uint32_t, std::function<void()>> commands_;
    std::vector<SystemMenuItem> menuItems_;
    WindowHandle window_ = 0;
};

}  // namespace Window
