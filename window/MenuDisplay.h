#pragma once
// Shows the menu model on screen: the model's entries as the platform's menu items, and the popup menu
// tracker that Window::PopupMenu uses (a modal menu at the pointer over the main window).

#include "platform/ui/Menu.h"
#include "window/model/BaseMenu.h"

namespace Window {

// The entries of a menu (with its sub-menus) as the platform shows them.
Platform::Ui::MenuItems toMenuItems(const MenuModel& menu);

// Installs the on-screen tracker and the pointer source of Window::PopupMenu; removePopupMenuDisplay takes
// them away again (no menu appears then).
void installPopupMenuDisplay();
void removePopupMenuDisplay();

}  // namespace Window
