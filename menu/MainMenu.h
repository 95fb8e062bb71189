#pragma once
// Menu::MainMenu: the five main menus in bar order, made after every panel. Its creation hands the bar's
// builder to the window service, which runs it now and again at every language switch. The builder first
// drops the shortcut commands of the old menu items (a rebuilt item is registered anew under its
// translated name), then runs the menus' build in bar order. Release takes the builder back and empties
// the bar. Main thread only.

#include <array>
#include <memory>

#include "menu/MenuBase.h"

namespace Window {
class WindowMenuManager;
}  // namespace Window

namespace Menu {

class MainMenu {
public:
    // On the window service's bar; without a window service nothing is built.
    MainMenu();
    // On a bar of the caller's (tests).
    explicit MainMenu(Window::WindowMenuManager& bar);
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    MenuBase& menu(int index) const { return *menus_.at(static_cast<std::size_t>(index)); }

private:
    void attach(Window::WindowMenuManager& bar);
    void build();

    Window::WindowMenuManager* bar_ = nullptr;
    std::array<std::unique_ptr<MenuBase>, 5> menus_;
};

}  // namespace Menu
