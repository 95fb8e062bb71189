#pragma once
// Menu::MenuBase: a menu of the main window's bar. build fills the menu's bar slot; it runs once when the
// bar is made and again after every language switch, on an emptied slot, so it makes every item anew.
//
// Conventions of every bar item: a label (translated by the menu while a language is loaded), an action
// run on the main thread, a shortcut command named by the bar label, ":" and the item text as shown, with
// a default key code (virtual key | 0x1000 Alt | 0x2000 Shift | 0x4000 Ctrl; 0 none), and optional enable,
// check and text rules that run every time a menu of the bar opens. A key runs the action without the
// enable rule, so every action checks its own preconditions. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window/WindowMenuManager.h"

namespace Menu {

class MenuBase {
public:
    using Command = Window::BaseMenu::Command;
    using Rule = std::function<bool()>;

    explicit MenuBase(Window::WindowMenu& slot) : slot_(&slot) {}
    virtual ~MenuBase() = default;
    MenuBase(const MenuBase&) = delete;
    MenuBase& operator=(const MenuBase&) = delete;

    virtual void build() = 0;

    Window::WindowMenu& slot() const { return *slot_; }

protected:
    // An item with its shortcut command (registered also for key 0) and its rules.
    Window::WindowMenu::Item item(Window::WindowMenu& parent, const std::wstring& label, std::uint32_t key,
                                  Command action, Rule enable = {}, Rule check = {});
    // An item without a shortcut command.
    Window::WindowMenu::Item plainItem(Window::WindowMenu& parent, const std::wstring& label, Command action,
                                       Rule enable = {}, Rule check = {});
    // A list filled once from names, with one shortcut command per entry (no default keys).
    Window::WindowMenu::ItemList& fixedList(Window::WindowMenu& parent, std::vector<std::wstring> names,
                                            std::function<void(std::uint32_t)> select, bool grouped = false);
    // A list of count commands refilled at every opening as "&<n> <name>".
    Window::WindowMenu::ItemList& dynamicList(Window::WindowMenu& parent, std::uint32_t count,
                                              Window::WindowMenu::ItemList::Names names,
                                              std::function<void(std::uint32_t)> select);
    // The shortcut command of an item: bar label, ":", the item's text.
    static void registerShortcut(const Window::WindowMenu::Item& item, std::uint32_t key);

    Window::WindowMenuManager& manager() const { return slot_->manager(); }

private:
    Window::WindowMenu* slot_;
};

}  // namespace Menu
