#pragma once
// Window::PopupMenu: a context menu. A local object of the handler that opens it: built, shown once at
// the pointer, destroyed by that handler. show() runs the chosen item's function from the menu's own
// command table.
//
// The menu itself is shown by the tracker that the platform side installs (setTracker): it gets the menu
// and the point and returns the chosen command id, 0 when the menu was dismissed. Without a tracker no menu
// appears and nothing is chosen. The pointer position comes from the cursor source (setCursorSource); the
// point where the last popup menu opened is kept program-wide, so that a dialog opened from a menu command
// can place itself there. While a menu is tracked and while its chosen command runs, isMenuActive() is true
// (controls keep their hover look then).
// Main thread only.

#include <cstdint>
#include <functional>

#include "window/model/BaseMenu.h"

namespace Window {

struct MenuPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class PopupMenu : public RootMenu {
public:
    // Shows the menu at the point, with its top-left corner there; returns the chosen id or 0.
    using Tracker = std::function<std::uint32_t(const PopupMenu& menu, MenuPoint point)>;

    PopupMenu() = default;

    // 1. the pointer position becomes the menu point; 2. the menu is tracked (menu active meanwhile);
    // 3. afterClose runs, also when nothing was chosen; 4. a chosen id runs its function (menu active
    // meanwhile; an unknown id or an empty function does nothing). A command must not rely on the menu
    // still existing after it returns. Returns the chosen id, 0 for none.
    std::uint32_t show(const std::function<void()>& afterClose = {});
    // The same with the menu's top-left corner at the point (screen coordinates) instead of the pointer.
    std::uint32_t showAt(MenuPoint point, const std::function<void()>& afterClose = {});

    // The platform's tracker; an empty one shows nothing.
    static void setTracker(Tracker tracker);
    // The pointer position in screen coordinates; without a source the point stays where it was.
    static void setCursorSource(std::function<MenuPoint()> source);
    // Runs once the menu is over, after the chosen item's function or when it was dismissed without a
    // choice (the input side checks then whether a watched key went up while the menu held the input);
    // empty: nothing.
    static void setMenuDoneHook(std::function<void()> hook);

    static bool isMenuActive();
    static MenuPoint getMenuPoint();
};

}  // namespace Window
