/*
 * Connects the window layer's input to the tooltips, the shortcut table, the popup menus and the
 * edit service, and ties each connection to the lifetime of a guard. Both functions follow one
 * pattern: a local Guard makes the connections in its constructor, is handed to the ServiceStack
 * that owns it from then on, and takes them back in its destructor.
 */
#include "app/WindowInputHooks.h"

#include <memory>

#include "edit/EditService.h"
#include "platform/ui/Menu.h"
#include "system/Singleton.h"
#include "window/SelectionInputSource.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace App {

void connectMainWindowInput(ServiceStack& services) {
    Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    if (dispatcher && windows && windows->mainWindow) dispatcher->setMainWindow(windows->mainWindow);
    // The dispatcher's moves and drops reach the tooltip, the menu items' shortcuts run the bar's commands,
    // and every popup menu is followed by the check of a watched key; all taken back before the window
    // service goes.
    struct Handover : ServiceStack::Guard {
        explicit Handover(Window::WindowService* windows) {
            Window::WindowMouseService::hideTooltipUntilMove = [](int x, int y) { Window::ToolTips::mouseMoved(x, y); };
            Window::WindowMouseService::hideTooltip = [] { Window::ToolTips::hide(); };
            Window::WindowMouseService::hideTooltipOnPress = [] { Window::ToolTips::hideUntilMove(); };
            if (Window::ShortcutTable* shortcuts = Window::ShortcutTable::instance(); shortcuts && windows)
                shortcuts->menuBar = windows;
            Window::PopupMenu::setMenuDoneHook([] {
                // Looked up each time a menu is done, so the hook does nothing when there is no
                // dispatcher.
                if (Window::WindowMouseService* input = Window::WindowMouseService::instance())
                    input->checkKeyRelease();
            });
        }
        ~Handover() override {
            Window::PopupMenu::setMenuDoneHook({});
            // The table is fetched again, not kept from the constructor, because it may be gone by
            // now; if it is there, it must not go on pointing at the window service.
            if (Window::ShortcutTable* shortcuts = Window::ShortcutTable::instance()) shortcuts->menuBar = nullptr;
            Window::WindowMouseService::hideTooltipUntilMove = nullptr;
            Window::WindowMouseService::hideTooltip = nullptr;
            Window::WindowMouseService::hideTooltipOnPress = nullptr;
        }
    };
    services.hold(std::make_unique<Handover>(windows));
}

void installSelectionInput(ServiceStack& services) {
    struct Handover : ServiceStack::Guard {
        Handover() {
            if (Edit::EditService* edit = System::Singleton<Edit::EditService>::instance())
                edit->setSelectionInput(&source);
        }
        ~Handover() override {
            Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
            // Cleared only while the edit service still uses this guard's source, so a source set
            // by someone else in the meantime stays in place.
            if (edit && edit->getSelectionInput() == &source) edit->setSelectionInput(nullptr);
        }
        // The edit service gets this member's address. It is already built when the constructor
        // body runs, and it does not move when the unique_ptr is passed on, because the guard
        // itself stays where it was allocated.
        Window::SelectionInputSource source;
    };
    services.hold(std::make_unique<Handover>());
}

}  // namespace App
