#pragma once
// The menu model of the program: menus whose entries carry function objects instead of hand-numbered
// command ids.
//
// Window::MenuModel is one menu: an ordered list of entries (text items, separators, sub-menus), each
// with its enabled, checked and radio look. Window::BaseMenu appends to a menu and creates sub-menus in it;
// Window::RootMenu owns the top menu and the table from the command ids it hands out to the functions;
// Window::PopupMenu (window/model/PopupMenu.h) is a root that is shown once at the pointer and runs the chosen
// item's function. The platform layer shows a MenuModel as it stands when the menu opens.
//
// Ids: a root gives out 40000 + the number of commands it holds, so the ids of one root are unique and
// increase from 40000; different roots count on their own. Only a root that fills its menus anew (the menu
// bar at a language switch) drops its commands, and its new items then take the ids from 40000 again.
//
// Texts of items and sub-menus are translated through the Menu table while a language is loaded.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Window {

class MenuModel;
class RootMenu;

// One entry of a menu.
struct MenuEntry {
    enum class Type : std::uint8_t { kString, kSeparator, kSubMenu };

    Type type = Type::kString;
    std::wstring text;     // as shown: translated, with "\t" and the key name when a shortcut is set
    std::uint32_t id = 0;  // the command id of a text item; 0 for separators and sub-menus
    bool enabled = true;   // false: greyed
    bool checked = false;
    bool radioCheck = false;             // the check shows as a radio button
    std::unique_ptr<MenuModel> subMenu;  // a sub-menu's entries; destroyed with this menu
};

class MenuModel {
public:
    std::vector<MenuEntry> entries;

    // The text item with the id in this menu or its sub-menus; null when there is none.
    MenuEntry* findItem(std::uint32_t id);
    const MenuEntry* findItem(std::uint32_t id) const;
};

using MenuHandle = MenuModel*;

class BaseMenu {
public:
    // An inserted text item: the menu that holds it and its command id. The caller enables, greys or
    // checks it through these two.
    struct Item {
        MenuHandle menu = nullptr;
        std::uint32_t id = 0;
    };
    using Command = std::function<void()>;

    static constexpr std::uint32_t kFirstCommandId = 40000;

    // A sub-menu appended to the parent under the (translated) text; it shares the parent's root. The
    // sub-menu's entries live in the parent menu: this object may go before the menu does.
    BaseMenu(BaseMenu& parent, const std::wstring& text);
    BaseMenu(const BaseMenu&) = default;
    BaseMenu& operator=(const BaseMenu&) = default;
    ~BaseMenu() = default;

    // Registers the command and appends a text item with its id and the translated text. A menu that no
    // longer exists throws with the call "InsertMenu" (the command stays registered).
    Item insertItem(const std::wstring& text, Command command);
    // An item named by the user (a scene, a file): its text is literalText(name) in every language, never
    // taken through the menu table, which translates the program's own labels only.
    Item insertLiteralItem(const std::wstring& name, Command command);
    // The next id of the root, with the function stored under it (an entry already there stays).
    std::uint32_t registerCommand(Command command);
    // Appends a separator; a menu that no longer exists throws with the call "InsertMenu".
    void insertSeparator();

    // The position in this menu of the entry that holds the sub-menu, or -1.
    std::int32_t findItemPosition(const BaseMenu& subMenu) const;
    // Gives the item the radio-button check look; returns it.
    Item setRadioCheck(Item item);
    // Sets the text of the entry at the position to the Menu-table translation of text (while a language
    // is loaded; text itself otherwise). Positions outside the menu do nothing.
    void translateItem(std::int32_t position, const std::wstring& text);

    // Enabling and checking of an item; an item that is not in its menu does nothing (or reads false).
    static void enableItem(const Item& item, bool enabled);
    static void checkItem(const Item& item, bool checked);
    static bool isItemEnabled(const Item& item);
    static bool isItemChecked(const Item& item);
    // The item's text as the menu shows it; empty for an item that is not there.
    static std::wstring getItemText(const Item& item);
    // The item's text up to its first tab, then a tab and the key name when that is not empty.
    static void setItemShortcutText(const Item& item, const std::wstring& keyName);
    // Enables or greys the entry at a position (a whole sub-menu); outside the menu nothing happens.
    void enableItemAt(std::int32_t position, bool enabled);

    // The menu's Menu-table translation of a text (the text itself while no language is loaded).
    static std::wstring translateText(const std::wstring& text);
    // A name the user gave (a scene, a file) as an item text: each "&" doubled, so that the menu shows it
    // as written instead of taking the letter after it for a mnemonic, and each control character (tab,
    // line break) a blank, so that the name neither reaches the key column nor breaks the line.
    static std::wstring literalText(const std::wstring& name);

    MenuHandle getMenu() const { return menu_; }
    RootMenu* getRoot() const { return root_; }

protected:
    // For roots: the root points at itself and owns the top menu.
    BaseMenu(RootMenu* root, MenuHandle menu) : root_(root), menu_(menu) {}

    RootMenu* root_;
    MenuHandle menu_;
};

class RootMenu : public BaseMenu {
public:
    RootMenu();
    RootMenu(const RootMenu&) = delete;
    RootMenu& operator=(const RootMenu&) = delete;
    ~RootMenu();

    // Runs the function registered under the id; false (nothing run) for an unknown id or an empty
    // function.
    bool runCommand(std::uint32_t id) const;
    std::size_t getCommandCount() const { return commands_.size(); }

    // The top menu's entries.
    const MenuModel& model() const { return *top_; }
    MenuModel& model() { return *top_; }

protected:
    // Drops every command, for a root whose menus are about to be filled again. A command running now is
    // not ended: runCommand runs its own copy.
    void clearCommands() { commands_.clear(); }

private:
    friend class BaseMenu;

    std::unique_ptr<MenuModel> top_;
    std::unordered_map<std::uint32_t, Command> commands_;
};

}  // namespace Window
