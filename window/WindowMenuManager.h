#pragma once
// The main window's menu bar: Window::WindowMenuManager (a root menu: it hands out the bar's command ids)
// with its five top menus ファイル, 編集, 表示, 設定, その他, the enable, check and text conditions of bar
// items, and the dynamic item lists (recently used files and the like) that are filled anew each time a
// menu of the bar opens.
//
// The concrete main menus fill the top menus (setBuilder); a language switch empties them and the command
// table, translates the titles and runs the builder again, so the rebuilt items are the table's one set of
// commands and take the ids from 40000 again (the same ids as before for the same items).
// attachTo shows the bar in a window; a chosen item reaches that window's procedure as Message::Command
// with the id, which the procedure hands to runCommand. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "window/model/BaseMenu.h"

namespace Window {

class WindowMenuManager;

// A menu of the bar (index 0 to 4) or a sub-menu in one (index -1, with the label of the top menu it is in).
class WindowMenu : public BaseMenu {
public:
    // An item of the bar: its menu, its id and the untranslated label of its top menu.
    struct Item : BaseMenu::Item {
        const wchar_t* label = nullptr;
    };

    // A list of entries that is filled from a names function whenever the bar opens. It owns every entry
    // of its menu. The entry k (0-based, in the order of the names) has the command id firstId + k.
    class ItemList {
    public:
        using Names = std::function<std::vector<std::wstring>()>;

        ItemList(MenuHandle menu, std::uint32_t firstId, std::uint32_t count, Names names, bool grouped);

        // Refills the menu: numbered, each entry shows "&<number> <name>" (number from 1, the name's own "&"
        // doubled so that it shows as written, the text cut to
        // 259 characters); otherwise the names as they are, and, when grouped, a name "group\item" goes
        // into the sub-menu of its group. A frozen list stays as it is. Names beyond the count are dropped
        // (they have no command) with a warning.
        void updateItemList(bool numbered);
        // Fills the list once (not numbered) and freezes it; returns each entry's shortcut command name
        // (the translated label, a colon and the entry's whole name, its group part included) with its
        // item, in order, for the shortcut table.
        std::vector<std::pair<std::wstring, BaseMenu::Item>> freeze(const wchar_t* label);

        MenuHandle menu() const { return menu_; }
        std::uint32_t firstId() const { return firstId_; }
        std::uint32_t count() const { return count_; }
        bool frozen() const { return frozen_; }
        bool grouped() const { return grouped_; }

    private:
        MenuHandle menu_;
        std::uint32_t firstId_;
        std::uint32_t count_;
        Names names_;
        std::vector<std::wstring> filledNames_;  // the names of the last fill, index k for the id firstId + k
        bool frozen_ = false;
        bool grouped_;
    };

    // A sub-menu in parent under the (translated) text; it keeps the parent's label.
    WindowMenu(WindowMenu& parent, const std::wstring& text);

    // Appends an item; its Item carries the label.
    Item insertItem(const std::wstring& text, Command command);
    // Registers count commands with consecutive ids (the command first + k calls onSelect(k)) and an empty
    // list over the menu, which the list owns from now on.
    ItemList& addItemList(MenuHandle listMenu, std::uint32_t count, std::function<void(std::uint32_t index)> onSelect,
                          ItemList::Names names, bool grouped = false);

    // The command name of an item for the shortcut table: the translated label, a colon and the item's
    // text as the menu shows it.
    static std::wstring getItemName(const Item& item);

    const wchar_t* label() const { return label_; }
    std::int32_t index() const { return index_; }
    WindowMenuManager& manager() const { return *manager_; }

private:
    friend class WindowMenuManager;
    WindowMenu(WindowMenuManager& manager, const wchar_t* label, std::int32_t index);

    WindowMenuManager* manager_;
    const wchar_t* label_;
    std::int32_t index_;
};

class WindowMenuManager : public RootMenu {
public:
    static constexpr int kTopMenuCount = 5;
    static const wchar_t* const kTopMenuLabels[kTopMenuCount];

    // Creates the bar and its five top menus; registers the language switch's rebuild with the translation
    // service when there is one.
    WindowMenuManager();
    // Drops the rebuild step; the bar shown in a window goes with the window. Never throws.
    virtual ~WindowMenuManager();
    WindowMenuManager(const WindowMenuManager&) = delete;
    WindowMenuManager& operator=(const WindowMenuManager&) = delete;

    WindowMenu& topMenu(int index) { return *topMenus_.at(static_cast<std::size_t>(index)); }

    // Evaluated every time a menu of the bar is about to open, in this order: enable, check, text, then the
    // item lists (numbered). A condition whose item is gone does nothing.
    void setEnableCondition(const BaseMenu::Item& item, std::function<bool()> condition);
    void setCheckCondition(const BaseMenu::Item& item, std::function<bool()> condition);
    // The provided text replaces the item's text before its tab; the key name after the tab stays.
    void setTextProvider(const BaseMenu::Item& item, std::function<std::wstring()> provider);
    void refresh();

    // Shows the bar in the window (SetMenu); throws ("SetMenu", "Window::WindowMenuManager::setWindowMenu")
    // when the window does not exist.
    void setWindowMenu(Platform::Ui::WindowHandle window);
    Platform::Ui::WindowHandle window() const { return window_; }
    // The bar as the platform shows it: one sub-menu per top menu.
    Platform::Ui::MenuItems barItems() const;

    // The main menus' filling of the top menus, run now and again at every language switch.
    void setBuilder(std::function<void(WindowMenuManager&)> builder);
    // Empties the five top menus (their item lists and conditions go with them; the command table stays).
    void deleteMenuItems();
    // The language switch: empty the top menus and the command table, translate the titles, fill them
    // again, show the result. The command that switched the language goes on to its end.
    void rebuild();

    const std::vector<std::unique_ptr<WindowMenu::ItemList>>& itemLists() const { return itemLists_; }

private:
    friend class WindowMenu;

    std::vector<std::unique_ptr<WindowMenu>> topMenus_;
    std::unordered_map<std::uint32_t, std::function<bool()>> enableConditions_;
    std::unordered_map<std::uint32_t, std::function<bool()>> checkConditions_;
    std::unordered_map<std::uint32_t, std::function<std::wstring()>> textProviders_;
    std::vector<std::unique_ptr<WindowMenu::ItemList>> itemLists_;
    std::function<void(WindowMenuManager&)> builder_;
    Platform::Ui::WindowHandle window_ = 0;
};

}  // namespace Window
