/*
 * Gives a panel a top-level window of its own and keeps the panel's stored placement in step with
 * it. Creation goes from the stored size to the window, its menu entries, the render target and
 * finally the hook that routes messages here. From then on size and paint messages drive the
 * panel, and position changes are written to its layout. Docking through the system menu rebuilds
 * the panel, so this object can disappear during its own command.
 */
#include "window/WindowFloating.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/ui/Window.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "window/DropTarget.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"
#include "window/WindowService.h"
#include "window/model/BaseMenu.h"

namespace Window {

// Exceptions are logged here because none may leave a destructor. The hook is cleared before the
// window is destroyed, so messages sent during destruction no longer come to this object.
WindowFloating::~WindowFloating() {
    if (!window_) return;
    try {
        if (WindowService* service = client_.service(); service && Platform::Ui::isWindow(service->mainWindow))
            Platform::Ui::setForegroundWindow(service->mainWindow);
        setHook(window_, nullptr);
        Platform::Ui::destroyWindow(window_);
    } catch (const std::exception& e) {
        System::Log::error("Window::WindowFloating::~WindowFloating", "%s", e.what());
    }
}

void WindowFloating::createWindow() {
    Platform::Ui::WindowOptions options;
    options.title = client_.getTitle();
    // A panel that never floated before has no size yet (0): it starts at the smallest one.
    if (client_.layout.w <= 0) client_.layout.w = kMinimumSize;
    // Both sizes are made positive before they are limited and handed to the window.
    if (client_.layout.h <= 0) client_.layout.h = kMinimumSize;
    limitWindowExtent(client_.layout.w, client_.layout.config, kMinimumSize, true);
    limitWindowExtent(client_.layout.h, client_.layout.config, kMinimumSize, false);
    options.rect = Platform::Ui::Rect{client_.layout.x, client_.layout.y, client_.layout.w, client_.layout.h};
    options.minimumWidth = kMinimumSize;
    options.minimumHeight = kMinimumSize;
    // Owned by the main window: above it, without a task-bar entry of its own.
    if (const WindowService* service = client_.service()) options.owner = service->mainWindow;
    // A panel without caption: its title bar moves the window, its border sizes it.
    options.frameless = client_.flags() == kFloatWithoutTitle;
    // A panel's window goes with the main window: it can be maximised, not minimised on its own.
    options.minimizeButton = false;
    const WindowHandle window = Platform::Ui::createWindow(options, &WindowService::wndProc);
    if (window == 0) throw System::Exception::fromLastError("CreateWindowExW", "Window::WindowFloating::createWindow");
    // Stored as soon as creation succeeds, since the destructor only cleans up when window_ is
    // set.
    window_ = window;
    keepWindowOnScreen(window);
    insertSystemMenuItem(L"ウィンドウを統合", [this] { client_.setFloating(false); });
    insertSystemMenuSeparator();
    createWindowRenderTarget(renderTarget, window);
    DropTarget::Register(window);
    // Hooked last: messages caused by creating and repositioning the window do not reach
    // windowProc before the render target exists.
    setHook(window, this);
}

std::uint32_t WindowFloating::insertSystemMenuItem(const std::wstring& text, std::function<void()> function) {
    // Ids count up from kFirstCommandId by the number of commands, so the second command gets
    // kFirstCommandId + 1. Separators take no id from this sequence; they are entries with id 0.
    const auto id = static_cast<std::uint32_t>(kFirstCommandId + commands_.size());
    commands_.emplace(id, std::move(function));
    menuItems_.push_back(SystemMenuItem{id, BaseMenu::translateText(text)});
    return id;
}

void WindowFloating::insertSystemMenuSeparator() {
    // The window's own commands end with a line already: a panel's commands after them need no second one.
    if (!menuItems_.empty() && menuItems_.back().id == 0) return;
    menuItems_.push_back(SystemMenuItem{0, std::wstring()});
}

// Returns false for an id that is not in the table, so the caller can tell it was not handled; a
// known id with an empty function still counts as handled.
bool WindowFloating::runSystemCommand(std::uint32_t id) {
    const auto found = commands_.find(id);
    if (found == commands_.end()) return false;
    // A copy: docking rebuilds the panel, and this window with it.
    const std::function<void()> function = found->second;
    // The call may destroy this object, so no member may be used after it.
    if (function) function();
    return true;
}

std::intptr_t WindowFloating::windowProc(WindowHandle window, Message message, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
    switch (message) {
        case Message::Size:
            // The target is resized before the panel is updated, because the forced update also
            // paints and has to draw at the new size.
            if (renderTarget.windowTarget())
                resizeWindowRenderTarget(renderTarget, Platform::Ui::sizeWidth(lParam),
                                         Platform::Ui::sizeHeight(lParam));
            if (!client_.isHidden()) client_.updateRect(true);
            return 0;
        case Message::Paint:
            if (!client_.isHidden() && renderTarget.windowTarget()) {
                const Platform::Ui::Rect area = Platform::Ui::clientRect(window);
                // This outer bracket spans the whole client area; the panel's own bracket nests in
                // it, so the window's draw begins and ends once.
                Media::RenderTarget::DrawScope scope(renderTarget, 0, 0, area.width, area.height, true);
                client_.procPaint();
            }
            return 0;
        case Message::Close:
            // Closing goes through the service's toggle, and returning 0 without defaultProc keeps
            // the default close handling from destroying the window.
            if (WindowService* service = client_.service()) service->toggleClient(&client_);
            return 0;
        case Message::WindowPosChanged: {
            const auto* pos = reinterpret_cast<const Platform::Ui::WindowPos*>(lParam);
            // While maximised only zoom changes, so x, y, w and h keep the last normal placement.
            // A minimised window changes nothing at all.
            if (pos && pos->maximized) {
                client_.layout.zoom = 1;
            } else if (pos && !pos->minimized) {
                client_.layout.zoom = 0;
                // Position and size are taken separately: a pure move updates x and y and leaves w
                // and h as stored.
                if (pos->moved) {
                    client_.layout.x = pos->rect.x;
                    client_.layout.y = pos->rect.y;
                }
                if (pos->sized) {
                    client_.layout.w = pos->rect.width;
                    client_.layout.h = pos->rect.height;
                }
            }
            return defaultProc(window, message, wParam, lParam);
        }
        default:
            return defaultProc(window, message, wParam, lParam);
    }
}

}  // namespace Window
