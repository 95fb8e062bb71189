#pragma once
// Window::WindowService: the program's one window service. It creates the main window, owns the main
// message loop (window messages plus the registered wait handles with their callbacks) and routes the
// messages of the program's top-level windows to their hooks. The main window hands every user message
// (an event command from another thread) to the event service.
//
// It also wires the event service's dialog and clipboard commands to their receivers here: the exception
// and error dialogs (Dialog::showException, Dialog::showError) and the clipboard image
// (System::Clipboard::setImage, given a view of the image that the message owns; the render thread that
// posted it does not wait).
//
// It keeps the registry of the panels (Window::WindowClient) by their untranslated titles and the list of
// the docked ones, shows, hides, groups and moves them, lays the docked panels out in the main window
// (Window::DockLayout) and drags the separators between them (Window::SeparatorDrag). The panels' drawing
// and the separators' input reach the screen through the main window's render target and the input
// dispatcher: the layout hands its draw list to the layout painter, and the separator handlers report the
// cursor and capture they want.
//
// The service is also the main window's drawing target (Media::RenderTargetWindow), the input object of
// its background (order 0, the whole client area: the separators between the panels) and its menu bar
// (Window::WindowMenuManager). Every message of the main and floating windows passes the input lock, the
// popup list box and the input dispatcher before the window's own procedure sees it.
//
// Closing the main window first asks the close query that the program installs (the save prompt of the
// edit side, which lies above this service); without one the window simply closes.
//
// Threads: everything runs on the main thread. Other threads reach the main window only through the user
// message (Platform::Ui::postUserMessage / sendUserMessage); mainThreadId tells services which thread that is.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "media/RenderTargetWindow.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/DockLayout.h"
#include "window/SeparatorDrag.h"
#include "window/WindowGroupTab.h"
#include "window/WindowMenuManager.h"
#include "window/WindowMouse.h"
#include "window/WindowProcHook.h"

namespace Window {

class WindowClient;
class WindowFooter;

// Moves a window that lies wholly off the virtual screen back onto it; a partly visible one stays.
void keepWindowOnScreen(WindowHandle window);
// A stored window extent (a "w" or "h" of mobrix2.ini) limited to [minimum, the virtual screen's extent]
// (never below the key's default, which the desktop may fit itself): a damaged or foreign value must not
// make a window that cannot be made or shown. A changed value is stored back and logged as a WARN naming
// the section and key. Without a screen the limit is 16384.
void limitWindowExtent(System::Config::Int& value, const System::Config::Group& group, std::int32_t minimum,
                       bool horizontal);

class WindowService : public Media::RenderTargetWindow,
                      public WindowMouse,
                      public WindowMenuManager,
                      public WindowProcHook,
                      public Event::EventInstance {
public:
    static constexpr std::int32_t kMinimumSize = 256;

    // Loads the "Window" group, sets up the window system and creates and shows the main window. Throws
    // ("InitCommonControlsEx", "Window::WindowService::WindowService") when the window system cannot be
    // reached and ("CreateWindowExW", "Window::WindowService::createWindowManager") when the window cannot
    // be created.
    WindowService();
    // Destroys the main window when it still exists (unless the program ends after an exception or for a
    // restart: System::ApplicationFlags), then writes the "Window" group back.
    ~WindowService() override;
    WindowService(const WindowService&) = delete;
    WindowService& operator=(const WindowService&) = delete;

    // Creates and shows the main window; called once by the constructor.
    void createWindowManager();

    // The main loop: returns after the quit message. An exception thrown by a message handler or a wait
    // callback leaves it.
    void processMessage();

    // Adds a handle (platform/os/WaitHandle.h, e.g. a Sync::Timer's) that the loop waits on; the function
    // runs on the main thread each time the handle is signalled. A handle already registered keeps its first
    // function. A callback may register and unregister handles, its own included. A handle that cannot be
    // waited on (not a descriptor) makes the loop throw ("MsgWaitForMultipleObjects",
    // "Window::WindowService::processMessage") at its next pass, unless it is unregistered before.
    void registerWaitHandle(int handle, std::function<void()> function);
    // Removes the handle and destroys its function; a handle that is not registered is ignored.
    void unregisterWaitHandle(int handle);

    // An empty or null text means "Mobrix Tavlek2"; an unchanged title does nothing.
    void setTitle(const wchar_t* text);

    // The input lock of a long operation (the file export): while disabled, the filter sees every message
    // of the program's windows first (true: answered); then mouse, keyboard, input-method, command, close
    // and drop messages (but lockedDropPasses) are dropped while painting, sizing, the pointer's leaving and user
    // messages go on. The bar's top menus are greyed meanwhile. An unchanged state does nothing (and the filter is
    // dropped).
    using InputFilter = std::function<bool(WindowHandle, Message, std::uintptr_t, std::intptr_t)>;
    void setInputEnabled(bool enabled, InputFilter filter);
    bool isInputEnabled() const { return inputEnabled_; }
    // The drags the input lock lets through, judged by their files (true: the drag over and the drop reach
    // the panels as ever; a drag's leaving always does). Installing dropped plug-ins and scripts changes no
    // project and only queues the files for the shut-down, so it need not wait for an export to end.
    static std::function<bool(const std::vector<std::wstring>& files)> lockedDropPasses;

    // The notification icon's balloon after a file output (Window::TrayBalloon).
    void showTrayBalloon();

    // The status footer of the main window; null before the window exists.
    WindowFooter* footer() const { return footer_.get(); }

    // The whole main window is drawn now (as at a paint message).
    void redraw();
    // The tab strip of the member's group is drawn again now, so that it shows the member's current title;
    // nothing when the member sits in no shown group.
    void paintGroupTabsOf(const WindowClient& member);

    // The background object's input: the separators between the docked panels.
    void procMouseMove(int x, int y) override;
    void procMouseLeave() override;
    void procLeftDown(int x, int y) override;
    void procMouseDrag(int x, int y) override;
    void procContextMenu(int x, int y) override;
    void procCaptureEnd() override;
    void procCaptureCancel() override;

    // Asked when the main window is to close: false keeps it open. termination is true for a termination
    // signal's close, which must not wait for an answer of the user. Empty: the window closes.
    using CloseQuery = std::function<bool(bool termination)>;
    void setCloseQuery(CloseQuery query) { closeQuery_ = std::move(query); }

    std::intptr_t windowProc(WindowHandle window, Message message, std::uintptr_t wParam,
                             std::intptr_t lParam) override;
    // The procedure of the program's top-level windows: the window's hook answers, else defaultProc.
    static std::intptr_t wndProc(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam);

    // The main window of the running service, or 0.
    static WindowHandle mainWindowHandle();

    WindowHandle mainWindow = 0;
    std::thread::id mainThreadId = std::this_thread::get_id();
    std::wstring title = L"Mobrix Tavlek2";
    std::unordered_map<int, std::function<void()>> waitHandles;

    // Section "Window" of mobrix2.ini: the last normal position and size, and 1 while maximised.
    System::Config::Group config{"Window"};
    System::Config::Int x{config, "x", 0};
    System::Config::Int y{config, "y", 0};
    System::Config::Int w{config, "w", 1280};
    System::Config::Int h{config, "h", 720};
    System::Config::Int zoom{config, "zoom", 0};
    System::Config::GroupBinding configBinding{config};

    // ---- panels ---------------------------------------------------------------------------------------

    // A registry record, keyed by the untranslated title. client is null while that panel does not exist
    // (during its rebuild, for example); order is the number of records when it was first registered (the
    // View menu lists panels in this order).
    struct WindowClientReference {
        WindowClient* client = nullptr;
        std::uint32_t order = 0;
        std::wstring title;
    };

    // A panel with a registered title takes over its record (its order stays); a new title gets a new
    // record. A panel docked at its construction joins the docked list.
    void registerClient(WindowClient* client);
    // The record's client becomes null and the panel leaves the docked list (and a separator drag).
    void unregisterClient(WindowClient* client);
    // The records in registration order.
    std::vector<const WindowClientReference*> clientReferences() const;
    // The registered panel of that title, or null.
    WindowClient* findClient(const std::wstring& title) const;

    // Shows a hidden panel (in its group's place, or making room in its area) or hides a visible one,
    // then lays out again.
    void toggleClient(WindowClient* client);
    // The visible member of the panel's group hands it its place and is hidden; without one the panel
    // makes room in its area.
    void showInGroup(WindowClient* client);
    // Puts the panel into its area's tab group or takes it out; the group keeps one visible member.
    void setClientGroup(WindowClient* client, bool grouped);
    // The docked, not floating panels of the area with a group value, in docked-list order.
    std::vector<WindowClient*> getGroupMembers(std::int32_t area) const;

    // ---- docked layout --------------------------------------------------------------------------------

    // The main window's client size changed: the docked area is computed anew and the panels laid out.
    void onResize(std::int32_t width, std::int32_t height);
    // Lays out with the main window's client size.
    void relayout();
    // relayout, then every floating panel's window is shown or hidden by the panel's hide value.
    void updateLayout();
    // normalizeLayout, then every visible docked panel's rectangle (forced) and the background, the
    // separators and the frames.
    void layoutDockedClients();
    void normalizeLayout();
    // Makes room in its area for a panel that is about to become visible.
    void insertClient(WindowClient* client);
    std::vector<WindowClient*> getAreaClients(std::int32_t area) const;
    std::vector<WindowClient*> getSortedAreaClients(std::int32_t area) const;
    DockLayout::Fractions getAreaBounds(const std::function<bool(const WindowClient&)>& predicate) const;
    DockLayout::Metrics dockedMetrics() const;

    // The drawing of the layout: the background while no panel is visible, then the separator strips and
    // the panels' frames.
    std::vector<DockLayout::DrawOp> drawBackground() const;
    std::vector<DockLayout::DrawOp> drawSeparators() const;
    // The footer strip below the docked area (nothing before the footer exists).
    void drawFooter();
    // Receives the draw list of every layout and separator redraw (the main window's render target).
    std::function<void(const std::vector<DockLayout::DrawOp>&)> layoutPainter;

    // ---- separators -----------------------------------------------------------------------------------

    // The service's own input operations as the background object of the main window. Each reports the
    // cursor the dispatcher is to show (Cursor::kDefault with changed false: leave it).
    struct SeparatorInput {
        bool handled = false;  // a separator was hit (move) or a drag started (press)
        SeparatorDrag::Cursor cursor = SeparatorDrag::Cursor::kDefault;
        bool cursorChanged = false;
        bool dragEnded = false;    // the drag ended by itself: cancel the capture
        bool originMoved = false;  // the drag origin is now the grab point below (client pixels)
        std::int32_t originX = 0;
        std::int32_t originY = 0;
    };
    SeparatorInput separatorMouseMove(std::int32_t x, std::int32_t y);
    // A hit separator whose line can move as one starts a drag: take the capture with the size cursor.
    SeparatorInput separatorLeftDown(std::int32_t x, std::int32_t y);
    // dx, dy from the press point (or from the last grab point).
    SeparatorInput separatorMouseDrag(std::int32_t dx, std::int32_t dy);
    void separatorCaptureEnd();

    bool hitTestSeparator(std::int32_t x, std::int32_t y);
    bool collectSeparatorClients();
    bool isSeparatorDragging() const { return separatorDragging_; }

    std::int32_t dockedWidth = 0;   // W
    std::int32_t dockedHeight = 0;  // H
    std::unordered_map<std::wstring, WindowClientReference> clientRegistry;
    std::vector<WindowClient*> dockedClients;
    // The panels whose edges move with the separator; orientation (true: horizontal) and position.
    std::vector<WindowClient*> separatorClients;
    bool separatorHorizontal = false;
    float separatorPosition = 0.0f;

private:
    void applySeparatorInput(const SeparatorInput& input);
    // The docked panel whose group tab strip holds the point, with the strip's own x; null when none does.
    WindowClient* groupTabAt(int x, int y, std::int32_t* stripX) const;
    // The pointer is off every tab strip: the strip it was over loses its hovered tab and is drawn again.
    void leaveGroupTab();
    // Ends a carried group tab and draws the window again; false when no tab is carried.
    bool endTabDrag();
    void paintOps(const std::vector<DockLayout::DrawOp>& ops);
    void paintGroupTab(WindowClient& client, WindowGroupTab::Strip& strip);
    void serveWaitHandle(int handle);
    void connectEventCommands();

    SeparatorDrag::State separatorState() const;
    void takeSeparatorState(const SeparatorDrag::State& state);
    void paintLayout();
    // The background of an empty window, the footer over it, then the separators and the panels' frames.
    void paintLayoutAndFooter();
    // Every visible docked panel, then the background, the footer, the separators and the frames.
    void paintWindow();

    bool separatorDragging_ = false;

    CloseQuery closeQuery_;
    bool inputEnabled_ = true;
    InputFilter inputFilter_;
    // The background object's rectangle: the whole client area of the main window.
    std::int32_t inputRect_[4] = {0, 0, 0, 0};
    std::unique_ptr<WindowFooter> footer_;
    // The tab strip under the pointer and the one whose tab is dragged (press point and strip left edge).
    WindowClient* hoveredTabOwner_ = nullptr;
    WindowClient* tabDragOwner_ = nullptr;
    std::int32_t tabPressX_ = 0;
    std::int32_t tabStripLeft_ = 0;
};

}  // namespace Window
