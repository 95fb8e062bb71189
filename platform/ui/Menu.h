#pragma once
// Menus on screen: modal popup menus and the menu bar of a top-level window.
//
// A menu is described by plain items (text, command id, enabled, checked, radio look, sub-menus); the layer
// builds the toolkit's menu from them each time it is shown, so the caller's description is always what
// opens. A text may carry "&" before its mnemonic letter ("&&" is a literal ampersand) and, after a tab,
// the name of its shortcut key, shown right-aligned.
//
// Unattended (tests, CI) a popup menu never waits for a user: the oldest scripted choice (Testing below)
// picks the item, else the menu is dismissed and its texts are logged. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace Platform::Ui {

struct MenuItem {
    enum class Kind : std::uint8_t { Command, Separator, SubMenu };

    Kind kind = Kind::Command;
    std::wstring text;
    std::uint32_t id = 0;  // the command id of a Command item (not 0)
    bool enabled = true;
    bool checked = false;            // a SubMenu entry too (the group that holds the current choice)
    bool radioCheck = false;         // the check mark is a radio button
    std::vector<MenuItem> children;  // the items of a SubMenu
};
using MenuItems = std::vector<MenuItem>;

// Shows a popup menu with its top-left corner at the screen point, over the owner window (0: none), and
// returns the id of the item chosen, or 0 when the menu was dismissed. A disabled item cannot be chosen. A
// menu without items does not open (0 at once).
std::uint32_t trackPopupMenu(const MenuItems& items, int x, int y, WindowHandle owner);

// The menu bar of a top-level window. Each time one of its menus is about to open, beforeOpen runs (the
// owner refreshes what its items show), then items() is read and that menu is rebuilt from its entry.
// Choosing an item sends Message::Command with the item's id (lParam 0) to the window.
struct MenuBarSource {
    std::function<void()> beforeOpen;
    std::function<MenuItems()> items;  // one SubMenu entry per menu of the bar, in order
};
// Attaches (or replaces) the window's bar and builds its menus now; false for an unknown window
// (errno EBADF).
bool setMenuBar(WindowHandle window, MenuBarSource source);
// Rebuilds the bar's titles and menus from items() (after the menus were refilled, a language switch).
bool updateMenuBar(WindowHandle window);
bool removeMenuBar(WindowHandle window);
bool hasMenuBar(WindowHandle window);
// Whether releasing Alt alone takes the window's bar (highlights its first title for the keyboard), as the
// desktop's own handling of the key does; true for a new bar. Off while the window's input is locked, when
// its keys must do nothing. False for a window without a bar.
bool setMenuBarAltEnabled(WindowHandle window, bool enabled);
// The height of the bar across the top of the window's client area (0 without a bar); the window's own
// drawing and input start below it.
int menuBarHeight(WindowHandle window);

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

// Picks the item of the next unattended popup menu: gets the menu as built on screen and returns the id to
// choose (0 dismisses). Scripted choices are taken oldest first.
void scriptPopupMenuChoice(std::function<std::uint32_t(const MenuItems& shown)> choose);
// Drives the next unattended popup menu through its own modal loop instead: once the menu is on screen,
// input (may be empty) runs, sending keys and clicks to it with the calls below as a user does; a menu
// still open after input is dismissed one turn of its loop later. Taken before any scripted choice.
void scriptPopupMenuInput(std::function<void()> input);
// A press and release of the key on the innermost popup menu open now (a sub-menu once it is open), with
// the text it types (a mnemonic letter); false when no popup menu is open.
bool sendPopupMenuKey(int qtKey, const std::wstring& text = {});
// The release alone of a key held since before the menu opened (no modifier held after it).
bool sendPopupMenuKeyRelease(int qtKey);
// A click with the left (or right) button at a screen point on the innermost popup menu open now; false
// without one.
bool sendPopupMenuClick(int x, int y, bool rightButton = false);
// The innermost popup menu open now, in screen coordinates (empty when none is open), and where the item
// with the text (as shown, without the key name) lies in it.
std::optional<Rect> openPopupMenuRect();
std::optional<Rect> openPopupMenuItemRect(const std::wstring& text);
// The screen a popup menu opens on, in screen coordinates.
Rect popupMenuScreenRect();
// The popup menus shown since the last call (as read back from the toolkit's menus), oldest first.
std::vector<MenuItems> takePopupMenus();
// Opens the bar's menu at the index as a click on its title does and returns its items as the toolkit's
// menu shows them then; empty for a window without a bar or an index outside it.
std::optional<MenuItems> openMenuBarMenu(WindowHandle window, int index);
// Opens the sub-menu reached from the bar's menu at the index through the entries with the texts of path,
// as hovering its entry in the open menu does, and returns its items as shown then; empty when there is
// no such sub-menu.
std::optional<MenuItems> openMenuBarSubMenu(WindowHandle window, int index, const std::vector<std::wstring>& path);
// A click on the title of the bar's menu at the index, as a user's: the menu opens (and stays open for
// sendPopupMenuKey and sendPopupMenuClick); false for a window without a bar or an index outside it.
bool clickMenuBarTitle(WindowHandle window, int index);
// Chooses the item with the id in the bar's menus as a click does; false when it is not shown or disabled.
bool chooseMenuBarItem(WindowHandle window, std::uint32_t id);
// Whether the bar has taken the keyboard (a title highlighted, as releasing Alt alone does).
bool isMenuBarActive(WindowHandle window);
// Drops scripted choices and records.
void resetMenus();

}  // namespace Platform::Ui::Testing
