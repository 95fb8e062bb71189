/*
 * Converts the menu model into the platform's menu items and plugs the on-screen tracker and
 * pointer position into PopupMenu as two replaceable functions. The model itself thus needs no
 * call to the platform.
 */
#include "window/MenuDisplay.h"

#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "system/Exception.h"
#include "window/model/PopupMenu.h"

namespace Window {

Platform::Ui::MenuItems toMenuItems(const MenuModel& menu) {
    Platform::Ui::MenuItems items;
    items.reserve(menu.entries.size());
    for (const MenuEntry& entry : menu.entries) {
        Platform::Ui::MenuItem item;
        item.text = entry.text;
        item.enabled = entry.enabled;
        switch (entry.type) {
            case MenuEntry::Type::kString:
                item.kind = Platform::Ui::MenuItem::Kind::Command;
                // Only commands carry an id; separators and sub-menu entries keep the item's
                // default.
                item.id = entry.id;
                item.checked = entry.checked;
                item.radioCheck = entry.radioCheck;
                break;
            case MenuEntry::Type::kSeparator:
                item.kind = Platform::Ui::MenuItem::Kind::Separator;
                break;
            case MenuEntry::Type::kSubMenu:
                item.kind = Platform::Ui::MenuItem::Kind::SubMenu;
                // A sub-menu's entry may carry the mark of the choice it holds.
                item.checked = entry.checked;
                item.radioCheck = entry.radioCheck;
                // Recurses to any depth. An entry without a sub-menu model stays a sub-menu item
                // with no children.
                if (entry.subMenu) item.children = toMenuItems(*entry.subMenu);
                break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

void installPopupMenuDisplay() {
    PopupMenu::setTracker([](const PopupMenu& menu, MenuPoint point) -> std::uint32_t {
        // The items are built anew at each display, so the menu shows the texts, marks and enabled
        // states of that moment. The tracker's result goes back to PopupMenu unchanged.
        return Platform::Ui::trackPopupMenu(toMenuItems(menu.model()), point.x, point.y, Platform::Ui::mainWindow());
    });
    PopupMenu::setCursorSource([] {
        MenuPoint point;
        if (!Platform::Ui::cursorPos(point.x, point.y))
            throw System::Exception::fromLastError("GetCursorPos", "Window::PopupMenu::show");
        return point;
    });
}

void removePopupMenuDisplay() {
    // An empty function takes the place of each installed one.
    PopupMenu::setTracker({});
    PopupMenu::setCursorSource({});
}

}  // namespace Window
