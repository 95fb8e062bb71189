/*
 * Owns the five menus and ties their building to the bar. attach creates them on slots 0 to 4 and
 * then installs the builder; the destructor undoes this in reverse.
 */
#include "menu/MainMenu.h"

#include "menu/MainMenus.h"
#include "system/Singleton.h"
#include "window/Shortcut.h"
#include "window/WindowService.h"

namespace Menu {

namespace {

// Only commands bound to a menu go; those with a null menu stay in the table.
void dropMenuShortcuts() {
    if (Window::ShortcutTable* table = Window::ShortcutTable::instance())
        table->removeIf([](const Window::Shortcut& shortcut) { return shortcut.menu != nullptr; });
}

}  // namespace

MainMenu::MainMenu() {
    if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance()) attach(*windows);
}

MainMenu::MainMenu(Window::WindowMenuManager& bar) { attach(bar); }

void MainMenu::attach(Window::WindowMenuManager& bar) {
    bar_ = &bar;
    menus_[0] = std::make_unique<FileMenu>(bar.topMenu(0));
    menus_[1] = std::make_unique<EditMenu>(bar.topMenu(1));
    menus_[2] = std::make_unique<DisplayMenu>(bar.topMenu(2));
    menus_[3] = std::make_unique<SettingMenu>(bar.topMenu(3));
    menus_[4] = std::make_unique<EtcMenu>(bar.topMenu(4));
    // Set last, because the builder can run at once and build uses all five menus.
    bar.setBuilder([this](Window::WindowMenuManager&) { build(); });
}

MainMenu::~MainMenu() {
    if (!bar_) return;
    // The builder holds this object's address, so it is taken back before anything else is torn
    // down.
    bar_->setBuilder({});
    dropMenuShortcuts();
    try {
        bar_->deleteMenuItems();
    } catch (...) {
        // A bar whose menus are gone has nothing left to empty.
    }
}

void MainMenu::build() {
    dropMenuShortcuts();
    for (const auto& menu : menus_) menu->build();
}

}  // namespace Menu
