// Menus on screen: popup menus through the platform's menus, the menu bar with its conditions and item
// lists, and the language switch's rebuild.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/MenuDisplay.h"
#include "window/WindowMenuManager.h"
#include "window/model/PopupMenu.h"

namespace {

using Platform::Ui::MenuItem;
using Platform::Ui::MenuItems;
using Window::WindowMenu;
using Window::WindowMenuManager;

const MenuItem* findText(const MenuItems& items, const std::wstring& text) {
    for (const MenuItem& item : items) {
        if (item.text == text) return &item;
        if (const MenuItem* found = findText(item.children, text)) return found;
    }
    return nullptr;
}

std::vector<std::wstring> texts(const MenuItems& items) {
    std::vector<std::wstring> result;
    for (const MenuItem& item : items) result.push_back(item.text);
    return result;
}

class MenuScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::resetMenus();
        Window::installPopupMenuDisplay();
    }
    void TearDown() override {
        Window::removePopupMenuDisplay();
        if (window) Platform::Ui::destroyWindow(window);
        Platform::Ui::processPendingMessages();
        Platform::Ui::Testing::resetMenus();
    }

    // A window whose procedure runs the bar's commands, as the main window's does.
    void createWindow(WindowMenuManager& bar) {
        window =
            Platform::Ui::createWindow({},
                                       [this, &bar](Platform::Ui::WindowHandle handle, Platform::Ui::Message message,
                                                    std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
                                           if (message == Platform::Ui::Message::Command) {
                                               commands.push_back(static_cast<std::uint32_t>(wParam));
                                               bar.runCommand(static_cast<std::uint32_t>(wParam));
                                               return 0;
                                           }
                                           return Platform::Ui::defaultWindowProc(handle, message, wParam, lParam);
                                       });
        ASSERT_NE(window, 0u);
        bar.setWindowMenu(window);
    }

    Platform::Ui::WindowHandle window = 0;
    std::vector<std::uint32_t> commands;
};

TEST_F(MenuScreen, PopupMenuRunsTheChosenFunctionAfterItClosed) {
    std::vector<std::string> order;
    bool activeInCommand = false;
    Window::PopupMenu menu;
    menu.insertItem(L"切り取り", [&] { order.push_back("cut"); });
    menu.insertSeparator();
    Window::BaseMenu sub(menu, L"その他");
    const auto paste = sub.insertItem(L"貼り付け", [&] {
        order.push_back("paste");
        activeInCommand = Window::PopupMenu::isMenuActive();
    });
    const auto greyed = sub.insertItem(L"削除", [&] { order.push_back("delete"); });
    Window::BaseMenu::enableItem(greyed, false);

    // The user picks the nested item from the menu as it stands on screen.
    Platform::Ui::Testing::scriptPopupMenuChoice([&](const MenuItems& shown) {
        order.push_back("shown");
        const MenuItem* item = findText(shown, L"貼り付け");
        return item ? item->id : 0u;
    });
    EXPECT_EQ(menu.show([&] { order.push_back("closed"); }), paste.id);
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "closed", "paste"}));
    EXPECT_TRUE(activeInCommand);
    EXPECT_FALSE(Window::PopupMenu::isMenuActive());

    const std::vector<MenuItems> shown = Platform::Ui::Testing::takePopupMenus();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 3u);
    EXPECT_EQ(shown[0][1].kind, MenuItem::Kind::Separator);
    EXPECT_EQ(shown[0][2].kind, MenuItem::Kind::SubMenu);
    EXPECT_EQ(texts(shown[0][2].children), (std::vector<std::wstring>{L"貼り付け", L"削除"}));
    EXPECT_FALSE(shown[0][2].children[1].enabled);

    // A greyed item cannot be chosen; a dismissed menu still runs its after-close function.
    order.clear();
    Platform::Ui::Testing::scriptPopupMenuChoice([&](const MenuItems&) { return greyed.id; });
    EXPECT_EQ(menu.show([&] { order.push_back("closed"); }), 0u);
    EXPECT_EQ(menu.show([&] { order.push_back("closed"); }), 0u);  // unscripted: dismissed
    EXPECT_EQ(order, (std::vector<std::string>{"closed", "closed"}));
}

TEST_F(MenuScreen, ProvidersAreAskedEachTimeABarMenuOpens) {
    WindowMenuManager bar;
    createWindow(bar);
    WindowMenu& edit = bar.topMenu(1);
    int undone = 0;
    const WindowMenu::Item undo = edit.insertItem(L"元に戻す", [&] { ++undone; });
    const WindowMenu::Item grid = edit.insertItem(L"グリッド", [] {});
    WindowMenu nested(edit, L"表示範囲");
    const WindowMenu::Item wide = nested.insertItem(L"広く", [] {});
    Window::BaseMenu::setItemShortcutText(undo, L"Ctrl+Z");

    bool canUndo = false;
    bool gridOn = true;
    int asked = 0;
    std::wstring undoText = L"元に戻す (移動)";
    bar.setEnableCondition(undo, [&] {
        ++asked;
        return canUndo;
    });
    bar.setCheckCondition(grid, [&] { return gridOn; });
    bar.setEnableCondition(wide, [&] { return false; });
    bar.setTextProvider(undo, [&] { return undoText; });
    Platform::Ui::updateMenuBar(window);

    auto shown = Platform::Ui::Testing::openMenuBarMenu(window, 1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(asked, 1);
    const MenuItem* undoShown = findText(*shown, L"元に戻す (移動)\tCtrl+Z");
    ASSERT_NE(undoShown, nullptr) << "the provided text keeps the key name";
    EXPECT_FALSE(undoShown->enabled);
    EXPECT_TRUE(findText(*shown, L"グリッド")->checked);
    EXPECT_FALSE(findText(*shown, L"広く")->enabled);
    EXPECT_FALSE(Platform::Ui::Testing::chooseMenuBarItem(window, undo.id)) << "greyed";

    // Every opening asks again (also of another top menu).
    canUndo = true;
    gridOn = false;
    undoText = L"元に戻す (削除)";
    shown = Platform::Ui::Testing::openMenuBarMenu(window, 0);
    shown = Platform::Ui::Testing::openMenuBarMenu(window, 1);
    EXPECT_EQ(asked, 3);
    ASSERT_NE(findText(*shown, L"元に戻す (削除)\tCtrl+Z"), nullptr);
    EXPECT_TRUE(findText(*shown, L"元に戻す (削除)\tCtrl+Z")->enabled);
    EXPECT_FALSE(findText(*shown, L"グリッド")->checked);

    // Choosing reaches the window procedure as a command once the menu has closed.
    ASSERT_TRUE(Platform::Ui::Testing::chooseMenuBarItem(window, undo.id));
    EXPECT_EQ(undone, 0);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(commands, std::vector<std::uint32_t>{undo.id});
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(WindowMenu::getItemName(undo), L"編集:元に戻す (削除)\tCtrl+Z");
}

TEST_F(MenuScreen, BarHasItsFiveTopMenusAndOwnIds) {
    WindowMenuManager bar;
    createWindow(bar);
    Window::PopupMenu popup;
    const auto first = bar.topMenu(0).insertItem(L"開く", [] {});
    EXPECT_EQ(first.id, 40000u);
    EXPECT_EQ(popup.insertItem(L"x", [] {}).id, 40000u) << "each root counts its own ids";
    EXPECT_EQ(first.label, WindowMenuManager::kTopMenuLabels[0]);
    Platform::Ui::updateMenuBar(window);
    EXPECT_EQ(texts(bar.barItems()), (std::vector<std::wstring>{L"ファイル", L"編集", L"表示", L"設定", L"その他"}));
    EXPECT_GT(Platform::Ui::menuBarHeight(window), 0);
    EXPECT_TRUE(Platform::Ui::Testing::openMenuBarMenu(window, 4));
    EXPECT_FALSE(Platform::Ui::Testing::openMenuBarMenu(window, 5));
}

struct ListCase {
    const char* name;
    std::vector<std::wstring> names;
    bool numbered;
    bool grouped;
    // The list menu's texts; a group shows as "G[x,y]".
    std::vector<std::wstring> shown;
};

std::wstring describe(const Window::MenuEntry& entry) {
    if (!entry.subMenu) return entry.text;
    std::wstring text = entry.text + L"[";
    for (std::size_t i = 0; i < entry.subMenu->entries.size(); ++i)
        text += (i ? L"," : L"") + entry.subMenu->entries[i].text;
    return text + L"]";
}

TEST(ItemList, FillsNumberedPlainAndGrouped) {
    const std::wstring longName(300, L'n');
    const std::vector<ListCase> cases = {
        {"numbered", {L"a.prj", L"b.prj"}, true, true, {L"&1 a.prj", L"&2 b.prj"}},
        {"numbered cut", {longName}, true, false, {(L"&1 " + longName).substr(0, 259)}},
        {"grouped", {L"a", L"G\\x", L"b", L"H\\y", L"G\\z"}, false, true, {L"a", L"G[x,z]", L"H[y]", L"b"}},
        {"edge backslashes", {L"\\a", L"b\\", L"c\\\\"}, false, true, {L"\\a", L"c[\\]", L"b\\"}},
        {"not grouped", {L"G\\x"}, false, false, {L"G\\x"}},
        {"too many names", {L"1", L"2", L"3", L"4", L"5", L"6"}, false, false, {L"1", L"2", L"3", L"4", L"5"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowMenuManager bar;
        WindowMenu recent(bar.topMenu(0), L"最近使ったファイル");
        std::vector<std::uint32_t> chosen;
        std::vector<std::wstring> names = c.names;
        auto& list = recent.addItemList(
            recent.getMenu(), 5, [&](std::uint32_t k) { chosen.push_back(k); }, [&] { return names; }, c.grouped);
        ::Test::LogCapture log;
        list.updateItemList(c.numbered);
        std::vector<std::wstring> shown;
        for (const auto& entry : recent.getMenu()->entries) shown.push_back(describe(entry));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(log.count("WARN"), c.names.size() > 5 ? 1u : 0u);
        // The k-th name runs on-select(k), wherever the grouping put it.
        for (std::uint32_t k = 0; k < std::min<std::size_t>(c.names.size(), 5); ++k)
            EXPECT_TRUE(bar.runCommand(list.firstId() + k));
        std::vector<std::uint32_t> expected;
        for (std::uint32_t k = 0; k < std::min<std::size_t>(c.names.size(), 5); ++k) expected.push_back(k);
        EXPECT_EQ(chosen, expected);
    }
}

TEST_F(MenuScreen, ItemListsRefillAtEachOpeningUntilFrozen) {
    WindowMenuManager bar;
    createWindow(bar);
    WindowMenu recent(bar.topMenu(0), L"最近使ったファイル");
    std::vector<std::wstring> names = {L"a.prj"};
    std::vector<std::uint32_t> opened;
    auto& list = recent.addItemList(
        recent.getMenu(), 3, [&](std::uint32_t k) { opened.push_back(k); }, [&] { return names; });
    auto tools = bar.topMenu(4);
    auto& toolList = tools.addItemList(
        WindowMenu(tools, L"ツール").getMenu(), 2, {},
        [] {
            return std::vector<std::wstring>{L"フィルタ\\ぼかし", L"計測"};
        },
        true);

    auto shown = Platform::Ui::Testing::openMenuBarMenu(window, 0);
    ASSERT_NE(findText(*shown, L"&1 a.prj"), nullptr);
    names = {L"b.prj", L"a.prj"};
    shown = Platform::Ui::Testing::openMenuBarMenu(window, 0);
    ASSERT_NE(findText(*shown, L"&2 a.prj"), nullptr);
    ASSERT_TRUE(Platform::Ui::Testing::chooseMenuBarItem(window, findText(*shown, L"&2 a.prj")->id));
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(opened, std::vector<std::uint32_t>{1});

    // A frozen list becomes shortcut commands and is never refilled.
    const auto shortcuts = toolList.freeze(tools.label());
    ASSERT_EQ(shortcuts.size(), 2u);
    EXPECT_EQ(shortcuts[0].first, L"その他:ぼかし");
    EXPECT_EQ(shortcuts[1].first, L"その他:計測");
    EXPECT_EQ(shortcuts[0].second.id, toolList.firstId());
    EXPECT_TRUE(toolList.frozen());
    shown = Platform::Ui::Testing::openMenuBarMenu(window, 4);
    ASSERT_NE(findText(*shown, L"ぼかし"), nullptr) << "the frozen list keeps its plain entries";
    EXPECT_EQ(findText(*shown, L"&1 フィルタ\\ぼかし"), nullptr);
    (void)list;
}

TEST_F(MenuScreen, RebuildEmptiesTheTopMenusAndGivesNewIds) {
    WindowMenuManager bar;
    createWindow(bar);
    std::vector<std::uint32_t> ids;
    bar.setBuilder([&](WindowMenuManager& manager) {
        const auto item = manager.topMenu(2).insertItem(L"拡大", [] {});
        manager.setEnableCondition(item, [] { return false; });
        WindowMenu recent(manager.topMenu(0), L"最近");
        recent.addItemList(recent.getMenu(), 2, {}, [] { return std::vector<std::wstring>{L"x"}; });
        ids.push_back(item.id);
    });
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(bar.itemLists().size(), 1u);
    bar.rebuild();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_GT(ids[1], ids[0]);
    EXPECT_EQ(bar.itemLists().size(), 1u) << "the old list went with its menu";
    const auto shown = Platform::Ui::Testing::openMenuBarMenu(window, 2);
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ((*shown)[0].id, ids[1]);
    EXPECT_FALSE((*shown)[0].enabled);
    EXPECT_FALSE(bar.runCommand(ids[1] + 100));
}

TEST_F(MenuScreen, LanguageSwitchRebuildsTheBarWithTranslatedNamesAndNewIds) {
    ::Test::TempDir folder;
    folder.write("test.mbl2", "[Menu]\n表示=View\n拡大=Zoom in\n");
    const std::wstring previous = System::FileName::getVariable(L"%Language%");
    System::FileName::setVariable(L"%Language%", folder.path().wstring());
    {
        System::Config::DocumentReference document;
        document.get().findOrAddValue("Translate", "Language").text = "";
        System::Singleton<Translate::TranslateService> translate;
        ASSERT_FALSE(Translate::translationActive);
        WindowMenuManager bar;
        createWindow(bar);
        std::vector<WindowMenu::Item> items;
        bar.setBuilder(
            [&](WindowMenuManager& manager) { items.push_back(manager.topMenu(2).insertItem(L"拡大", [] {})); });
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(WindowMenu::getItemName(items[0]), L"表示:拡大");

        Translate::TranslateService& service = *System::Singleton<Translate::TranslateService>::instance();
        service.language = L"test";
        service.applyLanguage();
        ASSERT_TRUE(Translate::translationActive);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_GT(items[1].id, items[0].id);
        EXPECT_EQ(WindowMenu::getItemName(items[1]), L"View:Zoom in");
        EXPECT_EQ(bar.barItems()[2].text, L"View");
        const auto shown = Platform::Ui::Testing::openMenuBarMenu(window, 2);
        ASSERT_EQ(shown->size(), 1u);
        EXPECT_EQ((*shown)[0].text, L"Zoom in");
        EXPECT_EQ((*shown)[0].id, items[1].id);
        Translate::translationActive = false;
    }
    System::FileName::setVariable(L"%Language%", previous);
    Translate::translationActive = false;
}

}  // namespace
