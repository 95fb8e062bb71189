#include "window/WindowService.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "media/resource/ResourceService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/WaitHandles.h"
#include "system/ApplicationFlags.h"
#include "system/Clipboard.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/DropTarget.h"
#include "window/IconResources.h"
#include "window/ListBox.h"
#include "window/ModalDisabler.h"
#include "window/TrayBalloon.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"
#include "window/WindowFooter.h"
#include "window/WindowGroupTab.h"
#include "window/WindowMouseService.h"
#include "window/model/PopupMenu.h"

namespace Window {

namespace {

constexpr const wchar_t* kProgramIcon = L"107";

bool intersects(const Platform::Ui::Rect& a, const Platform::Ui::Rect& b) {
    // In 64 bits: a stored position may lie anywhere in the 32-bit range.
    const auto end = [](int start, int extent) { return std::int64_t{start} + extent; };
    return a.x < end(b.x, b.width) && b.x < end(a.x, a.width) && a.y < end(b.y, b.height) && b.y < end(a.y, a.height);
}

// Whether a drag message passes the lock: its leaving always, its moves and drop when the judge takes its
// files.
bool dropPassesLock(Message message, std::intptr_t lParam) {
    if (message == Message::FileDragLeave) return true;
    if (message != Message::FileDragOver && message != Message::FileDrop) return false;
    const auto* data = reinterpret_cast<const DropTarget::DropData*>(lParam);
    // A copy: the judge may be replaced while it answers.
    const auto passes = WindowService::lockedDropPasses;
    return data && !data->files.empty() && passes && passes(data->files);
}

// The messages that the input lock drops: the pointer's moves, buttons and wheel, keys and the text of
// the input method (typing through it is typing all the same), commands, closing and file drops. The
// pointer leaving the window (or resting) still reaches the dispatcher, so that what was hovered when the
// lock began does not stay lit for the whole run.
bool isLockedMessage(Message message) {
    switch (message) {
        case Message::Command:
        case Message::Close:
        case Message::FileDragOver:
        case Message::FileDrop:
        case Message::FileDragLeave:
        case Message::MouseMove:
        case Message::LButtonDown:
        case Message::LButtonUp:
        case Message::RButtonDown:
        case Message::RButtonUp:
        case Message::MButtonDown:
        case Message::MButtonUp:
        case Message::MouseWheel:
        case Message::ContextMenu:
        case Message::KeyDown:
        case Message::KeyUp:
        case Message::SysKeyDown:
        case Message::SysKeyUp:
        case Message::Char:
        case Message::SysChar:
        case Message::ImeStartComposition:
        case Message::ImeComposition:
        case Message::ImeChar:
            return true;
        default:
            return false;
    }
}

CursorResource* cursorOf(SeparatorDrag::Cursor cursor) {
    switch (cursor) {
        case SeparatorDrag::Cursor::kSizeWestEast:
            return &CursorResource::sizeWE;
        case SeparatorDrag::Cursor::kSizeNorthSouth:
            return &CursorResource::sizeNS;
        case SeparatorDrag::Cursor::kSwapVertical:
            return &CursorResource::moveHorizontal;
        case SeparatorDrag::Cursor::kSwapHorizontal:
            return &CursorResource::moveVertical;
        case SeparatorDrag::Cursor::kDefault:
            break;
    }
    return &CursorResource::arrow;
}

// The brush of a style colour key (the first colour of a list).
const Platform::Draw2d::Brush* brushOf(Media::RenderTargetWindow::BrushSet& brushes, const char* key) {
    for (std::size_t i = 0; i < Media::RenderTargetWindow::BrushSet::memberCount; ++i) {
        const auto& member = Media::RenderTargetWindow::BrushSet::members[i];
        if (member.index <= 0 && std::strcmp(member.key, key) == 0) return &brushes.brush(i);
    }
    return nullptr;
}

}  // namespace

void keepWindowOnScreen(WindowHandle window) {
    const Platform::Ui::Rect rect = Platform::Ui::windowRect(window);
    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    if (screen.width <= 0 || screen.height <= 0 || intersects(rect, screen)) return;
    // In 64 bits, like the test above: the window may lie at the end of the 32-bit range.
    const auto onScreen = [](int start, int extent, int screenStart, int screenExtent) {
        std::int64_t at = std::max(start, screenStart);
        if (at + extent > std::int64_t{screenStart} + screenExtent)
            at = std::int64_t{screenStart} + screenExtent - extent;
        return static_cast<int>(at);
    };
    Platform::Ui::moveWindow(window, onScreen(rect.x, rect.width, screen.x, screen.width),
                             onScreen(rect.y, rect.height, screen.y, screen.height));
}

void limitWindowExtent(System::Config::Int& value, const System::Config::Group& group, std::int32_t minimum,
                       bool horizontal) {
    constexpr std::int32_t kNoScreenLimit = 16384;
    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    const std::int32_t extent = horizontal ? screen.width : screen.height;
    // The program's own default is known to work: a screen smaller than it leaves it to the desktop.
    const std::int32_t limit = std::max({extent > 0 ? extent : kNoScreenLimit, value.defaultValue, minimum});
    const std::int32_t stored = value.value();
    const std::int32_t limited = std::clamp(stored, minimum, limit);
    if (limited == stored) return;
    System::Log::warn("Window::WindowService::limitWindowExtent", "[%s] %s=%d is outside %d..%d; %d is used.",
                      group.name ? group.name : "", value.name, stored, minimum, limit, limited);
    value = limited;
}

WindowService::WindowService() : WindowMouse(0, inputRect_, 0) {
    // The group tab strips lie on the background: their context menu is the background's.
    acceptContextMenu = true;
    if (!Platform::Ui::ensureApplication())
        throw System::Exception::fromLastError("InitCommonControlsEx", "Window::WindowService::WindowService");
    installModalHost();
    Platform::Ui::setLogSink([](const std::string& line) { System::Log::info("Platform::Ui", "%s", line); });
    if (!Platform::Ui::installTerminationSignals())
        System::Log::warn("Window::WindowService::WindowService", "termination signals not handled (errno %d).", errno);
    connectEventCommands();
    layoutPainter = [this](const std::vector<DockLayout::DrawOp>& ops) { paintOps(ops); };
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
    layoutPainter = nullptr;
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
    footer_.reset();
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
    // The program's icon (resource 107) for its windows and its notification-area icon.
    for (std::size_t i = 0; i < IconResources::entryCount; ++i) {
        const Media::ImageService::Resource& entry = IconResources::entries[i];
        if (std::wcscmp(entry.name, kProgramIcon) == 0 && !Platform::Ui::setProgramIcon(entry.data, entry.size))
            System::Log::warn("Window::WindowService::registerClass", "the program icon does not decode.");
    }
    limitWindowExtent(w, config, kMinimumSize, true);
    limitWindowExtent(h, config, kMinimumSize, false);
    Platform::Ui::WindowOptions options;
    options.title = title;
    options.rect = Platform::Ui::Rect{x, y, w, h};
    options.minimumWidth = kMinimumSize;
    options.minimumHeight = kMinimumSize;
    const WindowHandle window = Platform::Ui::createWindow(options, &WindowService::wndProc);
    if (window == 0)
        throw System::Exception::fromLastError("CreateWindowExW", "Window::WindowService::createWindowManager");
    mainWindow = window;
    setHook(window, this);
    keepWindowOnScreen(window);
    Platform::Ui::setMainWindow(window);
    setWindow(window);
    DropTarget::Register(window);
    if (WindowMouseService* dispatcher = WindowMouseService::instance()) dispatcher->setMainWindow(window);
    createWindowRenderTarget(*this, window);
    footer_ = std::make_unique<WindowFooter>(*this);
    // The bar takes the top of the window: the client area (and its Size message) starts below it.
    setWindowMenu(window);
    const Platform::Ui::Rect client = Platform::Ui::clientRect(window);
    inputRect_[2] = client.width;
    inputRect_[3] = client.height;
    Platform::Ui::showWindow(window, zoom ? Platform::Ui::ShowCommand::Maximized : Platform::Ui::ShowCommand::Normal);
}

std::function<bool(const std::vector<std::wstring>& files)> WindowService::lockedDropPasses;

void WindowService::setInputEnabled(bool enabled, InputFilter filter) {
    if (enabled == inputEnabled_) return;
    inputEnabled_ = enabled;
    inputFilter_ = std::move(filter);
    for (int i = 0; i < kTopMenuCount; ++i) enableItemAt(i, enabled);
    if (mainWindow) {
        // The keys are locked: a lone Alt must not take the bar either.
        Platform::Ui::setMenuBarAltEnabled(mainWindow, enabled);
        Platform::Ui::updateMenuBar(mainWindow);
    }
}

void WindowService::showTrayBalloon() { TrayBalloon::show(); }

void WindowService::processMessage() { Platform::Ui::runMessageLoop(); }

void WindowService::registerWaitHandle(int handle, std::function<void()> function) {
    if (waitHandles.count(handle)) return;
    waitHandles.emplace(handle, std::move(function));
    if (Platform::Ui::isWatched(handle) ||
        Platform::Ui::watchHandle(handle, [this, handle] { serveWaitHandle(handle); }))
        return;
    // A handle that cannot be waited on fails the loop's next wait, as a wait on an invalid handle does:
    // the loop ends with the error instead of never serving the handle (a player that never ticks).
    const int error = errno;
    Platform::Ui::setThreadTimer(0, 0, [handle, error](std::uintptr_t id) {
        Platform::Ui::killThreadTimer(id);
        // Taken back before the wait: nothing failed.
        const WindowService* service = System::Singleton<WindowService>::instance();
        if (!service || !service->waitHandles.count(handle) || Platform::Ui::isWatched(handle)) return;
        errno = error;
        throw System::Exception::fromLastError("MsgWaitForMultipleObjects", "Window::WindowService::processMessage");
    });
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
    // A close by termination passes the input lock: nobody is there to answer, and the close query decides
    // what becomes of a running export.
    const bool terminating = message == Message::Close && wParam == Platform::Ui::CloseByTermination;
    if (WindowService* service = System::Singleton<WindowService>::instance();
        service && !service->inputEnabled_ && !terminating) {
        // A copy: the filter may end the lock.
        const InputFilter filter = service->inputFilter_;
        if (filter && filter(window, message, wParam, lParam)) return 0;
        if (isLockedMessage(message)) {
            if (!dropPassesLock(message, lParam)) return 0;
            if (message != Message::FileDragLeave) reinterpret_cast<DropTarget::DropData*>(lParam)->locked = true;
        }
    }
    if (ListBox::isOpen()) {
        if (message == Message::ContextMenu || message == Message::RButtonDown)
            return Platform::Ui::defaultWindowProc(window, message, wParam, lParam);
        if (message == Message::LButtonDown) {
            ListBox::close();
            return Platform::Ui::defaultWindowProc(window, message, wParam, lParam);
        }
    }
    if (WindowMouseService* dispatcher = WindowMouseService::instance()) {
        if (dispatcher->procMessage(window, message, wParam, lParam)) return 0;
        // What the dispatcher ran (a menu command that docks a floating panel) may have destroyed the
        // window and its hook: ask again.
        hook = hookOf(window);
        if (!hook) return 0;
    }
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
            if (window == mainWindow) {
                const std::int32_t width = Platform::Ui::sizeWidth(lParam), height = Platform::Ui::sizeHeight(lParam);
                inputRect_[2] = width;
                inputRect_[3] = height;
                if (windowTarget()) resizeWindowRenderTarget(*this, width, height);
                onResize(width, height);
            }
            return 0;
        case Message::Paint:
            if (window == mainWindow) paintWindow();
            return 0;
        case Message::Command:
            runCommand(static_cast<std::uint32_t>(wParam));
            return 0;
        case Message::User:
            if (Event::EventService* events = eventService()) events->processEventCommandMessage(wParam, lParam);
            return 0;
        default:
            return defaultProc(window, message, wParam, lParam);
    }
}

void WindowService::redraw() { paintWindow(); }

void WindowService::paintWindow() {
    if (!windowTarget()) return;
    // One bracket over the whole window: the panels, tab strips, footer and layout draw inside it, so the
    // window's draw begins and ends once.
    DrawScope scope(*this, 0, 0, inputRect_[2], inputRect_[3], true);
    // A copy: a panel's paint must not change the list under the walk.
    const std::vector<WindowClient*> clients = dockedClients;
    for (WindowClient* client : clients) {
        if (client->isHidden() || client->isFloating()) continue;
        client->procPaint();
        if (WindowGroupTab::Strip* strip = client->groupTab()) paintGroupTab(*client, *strip);
    }
    paintLayoutAndFooter();
}

void WindowService::paintGroupTabsOf(const WindowClient& member) {
    if (!windowTarget()) return;
    // The strip belongs to the group's shown member, which may be another panel than the one renamed.
    const std::vector<WindowClient*> clients = dockedClients;
    for (WindowClient* owner : clients) {
        WindowGroupTab::Strip* strip = owner->groupTab();
        if (!strip || owner->isHidden() || owner->isFloating()) continue;
        const std::vector<WindowClient*> members = strip->refreshMembers();
        if (std::find(members.begin(), members.end(), &member) == members.end()) continue;
        const DockLayout::PixelRect r = WindowGroupTab::stripRect(*owner);
        DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
        paintGroupTab(*owner, *strip);
    }
}

void WindowService::paintGroupTab(WindowClient& client, WindowGroupTab::Strip& strip) {
    const std::vector<DockLayout::DrawOp> ops = strip.paintOps();
    Resource::ResourceService* resources = Resource::ResourceService::instance();
    const DockLayout::PixelRect r = WindowGroupTab::stripRect(client);
    const std::vector<WindowClient*> members = strip.refreshMembers();
    const auto paintLabel = [&](std::size_t i) {
        if (!resources || i >= members.size()) return;
        const WindowGroupTab::Span span = WindowGroupTab::tabSpan(i, members.size(), r.width);
        const wchar_t* label = members[i]->getShortTitle();
        const auto layout = Resource::TextLayout::create(resources->textFormats[0].get(), label, 0);
        const Platform::Draw2d::Brush* brush = brushOf(brushSet, strip.labelColor(members[i]));
        if (!layout || !brush) return;
        const WindowGroupTab::Point at =
            WindowGroupTab::labelOrigin(span.width, r.height, layout->metrics().width, layout->metrics().height);
        DrawScope tab(*this, r.left + span.left, r.top, r.left + span.left + span.width, r.top + r.height, true);
        drawTextLayout(*layout, static_cast<float>(at.x), static_cast<float>(at.y), *brush);
    };
    // Tab by tab: its fill, its label, then its frame, so that a label that a narrow tab cuts off at its
    // edge does not cover the frame. The operations hold each tab's frame after its fill.
    std::size_t from = 0;
    std::size_t member = 0;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind != DockLayout::DrawOp::Kind::kFrame) continue;
        paintOps(std::vector<DockLayout::DrawOp>(ops.begin() + static_cast<std::ptrdiff_t>(from),
                                                 ops.begin() + static_cast<std::ptrdiff_t>(i)));
        paintLabel(member++);
        paintOps({ops[i]});
        from = i + 1;
    }
    paintOps(std::vector<DockLayout::DrawOp>(ops.begin() + static_cast<std::ptrdiff_t>(from), ops.end()));
}

void WindowService::paintOps(const std::vector<DockLayout::DrawOp>& ops) {
    if (!windowTarget() || ops.empty()) return;
    DrawScope scope(*this, 0, 0, inputRect_[2], inputRect_[3], true);
    for (const DockLayout::DrawOp& op : ops) {
        const Platform::Draw2d::Brush* brush = brushOf(brushSet, op.color);
        if (!brush) continue;
        if (op.kind == DockLayout::DrawOp::Kind::kFill) {
            fillRectangle(op.left, op.top, op.right, op.bottom, *brush);
        } else {
            drawRectangle(static_cast<std::int32_t>(op.left), static_cast<std::int32_t>(op.top),
                          static_cast<std::int32_t>(op.right), static_cast<std::int32_t>(op.bottom), *brush,
                          std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(op.width))), nullptr);
        }
    }
}

// ---- the background object: separators ---------------------------------------------------------------

void WindowService::applySeparatorInput(const SeparatorInput& input) {
    WindowMouseService* input_ = dispatcher();
    if (input.dragEnded) input_->cancelCapture();
    // A swap grabbed the separator at its new place: the running drag measures from there.
    if (input.originMoved) input_->moveDragOrigin(input.originX, input.originY);
    // An ended drag gives the pointer back to the dispatcher's default cursor, which is the busy arrow while
    // a playback runs, not always the plain arrow.
    if (input.cursorChanged)
        input_->setCursor(input.cursor == SeparatorDrag::Cursor::kDefault ? input_->cursor.defaultCursor
                                                                          : cursorOf(input.cursor));
}

WindowClient* WindowService::groupTabAt(int x, int y, std::int32_t* stripX) const {
    for (WindowClient* client : dockedClients) {
        if (client->isHidden() || client->isFloating() || !client->groupTab()) continue;
        const DockLayout::PixelRect r = WindowGroupTab::stripRect(*client);
        if (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height) {
            *stripX = x - r.left;
            return client;
        }
    }
    return nullptr;
}

void WindowService::procMouseMove(int x, int y) {
    // The tab strips lie above their panels, on the background: their hover is the background's.
    std::int32_t stripX = 0;
    if (WindowClient* owner = groupTabAt(x, y, &stripX)) {
        // Straight from one strip onto another: the first loses its hovered tab.
        if (owner != hoveredTabOwner_) leaveGroupTab();
        hoveredTabOwner_ = owner;
        if (owner->groupTab()->mouseMove(stripX)) paintWindow();
    } else {
        leaveGroupTab();
    }
    // Off the separators the dispatcher's default cursor stays (the busy arrow while a playback runs).
    const SeparatorInput input = separatorMouseMove(x, y);
    if (input.cursorChanged) dispatcher()->setCursor(cursorOf(input.cursor));
}

void WindowService::leaveGroupTab() {
    if (!hoveredTabOwner_) return;
    if (std::find(dockedClients.begin(), dockedClients.end(), hoveredTabOwner_) != dockedClients.end() &&
        hoveredTabOwner_->groupTab()) {
        hoveredTabOwner_->groupTab()->mouseLeave();
        paintWindow();
    }
    hoveredTabOwner_ = nullptr;
}

void WindowService::procMouseLeave() {
    // The strips lie on the background: the pointer going to a panel below or out of the window leaves them.
    // A carried tab keeps its strip until the release.
    if (!tabDragOwner_) leaveGroupTab();
}

void WindowService::procLeftDown(int x, int y) {
    std::int32_t stripX = 0;
    if (WindowClient* owner = groupTabAt(x, y, &stripX)) {
        switch (owner->groupTab()->leftDown(stripX)) {
            case WindowGroupTab::Strip::Press::kDragStarted:
                tabDragOwner_ = owner;
                tabStripLeft_ = x - stripX;
                tabPressX_ = x;
                // The sideways move cursor while a tab is carried along the strip.
                dispatcher()->beginCapture(x, y, &CursorResource::moveHorizontal);
                paintWindow();
                break;
            case WindowGroupTab::Strip::Press::kShown:
                // The member took the group's place (and was laid out); the window shows it now.
                paintWindow();
                break;
            case WindowGroupTab::Strip::Press::kNothing:
                break;
        }
        return;
    }
    const SeparatorInput input = separatorLeftDown(x, y);
    if (!input.handled) return;
    dispatcher()->beginCapture(x, y, cursorOf(input.cursor));
    dispatcher()->setCursor(cursorOf(input.cursor));
}

void WindowService::procMouseDrag(int x, int y) {
    if (tabDragOwner_) {
        // (x, y) count from the press point; the strip wants its own x.
        if (tabDragOwner_->groupTab() && tabDragOwner_->groupTab()->drag(tabPressX_ + x - tabStripLeft_)) paintWindow();
        return;
    }
    applySeparatorInput(separatorMouseDrag(x, y));
}

bool WindowService::endTabDrag() {
    if (!tabDragOwner_) return false;
    if (std::find(dockedClients.begin(), dockedClients.end(), tabDragOwner_) != dockedClients.end() &&
        tabDragOwner_->groupTab())
        tabDragOwner_->groupTab()->captureEnd();
    tabDragOwner_ = nullptr;
    paintWindow();
    return true;
}

void WindowService::procCaptureEnd() {
    if (!endTabDrag()) separatorCaptureEnd();
}

void WindowService::procCaptureCancel() {
    // A cancelled capture (a shortcut key during the carry) ends the carry there: the tab loses its drag
    // frame now, and the pointer's further moves until the release are mere hovering.
    if (!endTabDrag()) separatorCaptureEnd();
}

void WindowService::procContextMenu(int x, int y) {
    // Over a group tab strip: the area items of the tab under the pointer, the move menu of the group's
    // shown member and the tab's group items. Elsewhere on the background there is no menu.
    std::int32_t stripX = 0;
    WindowClient* owner = groupTabAt(x, y, &stripX);
    if (!owner) return;
    PopupMenu menu;
    if (owner->groupTab()->fillContextMenu(menu, stripX)) menu.show();
}

WindowHandle WindowService::mainWindowHandle() {
    WindowService* service = System::Singleton<WindowService>::instance();
    return service ? service->mainWindow : 0;
}

}  // namespace Window
