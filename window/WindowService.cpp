#include "window/WindowService.h"

#include <algorithm>
#include <cerrno>

#include "platform/ui/Application.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/WaitHandles.h"
#include "system/ApplicationFlags.h"
#include "system/Clipboard.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/ModalDisabler.h"
#include "window/WindowClient.h"

namespace Window {

namespace {

constexpr int kMainMinimumSize = 256;

bool intersects(const Platform::Ui::Rect& a, const Platform::Ui::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

void keepWindowOnScreen(WindowHandle window) {
    const Platform::Ui::Rect rect = Platform::Ui::windowRect(window);
    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    if (screen.width <= 0 || screen.height <= 0 || intersects(rect, screen)) return;
    int left = std::max(rect.x, screen.x);
    if (left + rect.width > screen.x + screen.width) left = screen.x + screen.width - rect.width;
    int top = std::max(rect.y, screen.y);
    if (top + rect.height > screen.y + screen.height) top = screen.y + screen.height - rect.height;
    Platform::Ui::moveWindow(window, left, top);
}

WindowService::WindowService() {
    if (!Platform::Ui::ensureApplication())
        throw System::Exception::fromLastError("InitCommonControlsEx", "Window::WindowService::WindowService");
    installModalHost();
    Platform::Ui::setLogSink([](const std::string& line) { System::Log::info("Platform::Ui", "%s", line); });
    if (!Platform::Ui::installTerminationSignals())
        System::Log::warn("Window::WindowService::WindowService", "termination signals not handled (errno %d).", errno);
    connectEventCommands();
    createWindowManager();
    // A language switch renames the panels: their titles and tab labels are drawn anew.
    if (Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->addRebuildStep(this, [this] { updateLayout(); });
}

WindowService::~WindowService() {
    if (Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->removeRebuildSteps(this);
    for (const auto& [handle, function] : waitHandles) Platform::Ui::unwatchHandle(handle);
    waitHandles.clear();
    // After an exception left the loop, or for a restart, the window is left to the process's end.
    const bool keepWindow = System::ApplicationFlags::abnormalExit.load() || System::ApplicationFlags::restart.load();
    if (!keepWindow && Platform::Ui::isWindow(mainWindow)) {
        try {
            Platform::Ui::destroyWindow(mainWindow);
        } catch (const std::exception& e) {
            System::Log::error("Window::WindowService::~WindowService", "%s", e.what());
        }
    }
    setHook(mainWindow, nullptr);
    Platform::Ui::setMainWindow(0);
    Platform::Ui::setLogSink(nullptr);
    removeModalHost();
}

void WindowService::connectEventCommands() {
    Event::EventService* events = eventService();
    if (!events) return;
    events->setCommandHook(events->showExceptionHook, this, [](const std::exception& e) { Dialog::showException(e); });
    events->setCommandHook(events->showErrorHook, this,
                           [](const std::wstring& text) { Dialog::showError(L"%s", text); });
    // The relayout that a panel posts when it starts or stops floating.
    events->setCommandHook(events->updateLayoutHook, this, [this] { updateLayout(); });
    events->setCommandHook(events->setClipboardImageHook, this, [](std::intptr_t image) {
        if (image) System::Clipboard::setImage(*reinterpret_cast<const System::ClipboardImage*>(image));
    });
}

void WindowService::createWindowManager() {
    Platform::Ui::WindowOptions options;
    options.title = title;
    options.rect = Platform::Ui::Rect{x, y, w, h};
    options.minimumWidth = kMainMinimumSize;
    options.minimumHeight = kMainMinimumSize;
    const WindowHandle window = Platform::Ui::createWindow(options, &WindowService::wndProc);
    if (window == 0)
        throw System::Exception::fromLastError("CreateWindowExW", "Window::WindowService::createWindowManager");
    mainWindow = window;
    setHook(window, this);
    keepWindowOnScreen(window);
    Platform::Ui::setMainWindow(window);
    Platform::Ui::showWindow(window, zoom ? Platform::Ui::ShowCommand::Maximized : Platform::Ui::ShowCommand::Normal);
}

void WindowService::processMessage() { Platform::Ui::runMessageLoop(); }

void WindowService::registerWaitHandle(int handle, std::function<void()> function) {
    if (waitHandles.count(handle)) return;
    waitHandles.emplace(handle, std::move(function));
    if (!Platform::Ui::isWatched(handle))
        Platform::Ui::watchHandle(handle, [this, handle] { serveWaitHandle(handle); });
}

void WindowService::unregisterWaitHandle(int handle) {
    if (waitHandles.erase(handle) == 0) return;
    Platform::Ui::unwatchHandle(handle);
}

void WindowService::serveWaitHandle(int handle) {
    auto found = waitHandles.find(handle);
    if (found == waitHandles.end()) return;
    // A copy, so that the callback may unregister its own handle; an empty function throws
    // std::bad_function_call out of the loop.
    std::function<void()> function = found->second;
    function();
}

void WindowService::setTitle(const wchar_t* text) {
    const std::wstring next = text && *text ? std::wstring(text) : std::wstring(L"Mobrix Tavlek2");
    if (next == title) return;
    title = next;
    if (mainWindow) Platform::Ui::setWindowText(mainWindow, title);
}

std::intptr_t WindowService::wndProc(WindowHandle window, Message message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
    WindowProcHook* hook = hookOf(window);
    if (!hook) return defaultProc(window, message, wParam, lParam);
    return hook->windowProc(window, message, wParam, lParam);
}

std::intptr_t WindowService::windowProc(WindowHandle window, Message message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    switch (message) {
        case Message::WindowPosChanged: {
            const auto* pos = reinterpret_cast<const Platform::Ui::WindowPos*>(lParam);
            if (pos && !pos->minimized) {
                if (pos->maximized) {
                    zoom = 1;
                } else {
                    zoom = 0;
                    if (pos->moved) {
                        x = pos->rect.x;
                        y = pos->rect.y;
                    }
                    if (pos->sized) {
                        w = pos->rect.width;
                        h = pos->rect.height;
                    }
                }
            }
            return defaultProc(window, message, wParam, lParam);
        }
        case Message::Close:
            if (window == mainWindow && closeQuery_) {
                // A copy: the query may replace itself.
                const CloseQuery query = closeQuery_;
                if (!query(wParam == Platform::Ui::CloseByTermination)) return 0;
            }
            return defaultProc(window, message, wParam, lParam);
        case Message::Size:
            if (window == mainWindow) onResize(Platform::Ui::sizeWidth(lParam), Platform::Ui::sizeHeight(lParam));
            return 0;
        case Message::Paint:
            if (window == mainWindow) paintWindow();
            return 0;
        case Message::User:
            if (Event::EventService* events = eventService()) events->processEventCommandMessage(wParam, lParam);
            return 0;
        default:
            return defaultProc(window, message, wParam, lParam);
    }
}

void WindowService::paintWindow() {
    // A copy: a panel's paint must not change the list under the walk.
    const std::vector<WindowClient*> clients = dockedClients;
    for (WindowClient* client : clients)
        if (!client->isHidden() && !client->isFloating()) client->procPaint();
    paintLayout();
}

WindowHandle WindowService::mainWindowHandle() {
    WindowService* service = System::Singleton<WindowService>::instance();
    return service ? service->mainWindow : 0;
}

}  // namespace Window
