// Menus on screen: popup menus through the platform's menus, the menu bar with its conditions and item
// lists, and the language switch's rebuild.

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/Exception.h"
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

// Searches depth first and tests an item before its children, so with equal texts the first in
// menu order wins. The result points into items and is valid only as long as that list lives
// unchanged; it is null when no level holds the text.
const MenuItem* findText(const MenuItems& items, const std::wstring& text) {
    for (const MenuItem& item : items) {
        if (item.text == text) return &item;
        if (const MenuItem* found = findText(item.children, text)) return found;
    }
    return nullptr;
}

// Lists one level only; the children of a sub-menu need a call of their own.
std::vector<std::wstring> texts(const MenuItems& items) {
    std::vector<std::wstring> result;
    for (const MenuItem& item : items) result.push_back(item.text);
    return result;
}

// Gives each test clean menu hooks and, on request, a window that carries a menu bar. Popup tests
// need no window. Bar tests call createWindow(), after which a chosen item travels as a Command
// message through the window procedure into commands and then to the bar.
class MenuScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        // Scripts and recorded menus belong to the platform layer, not to the fixture, so they are
        // cleared before a test as well as after it.
        Platform::Ui::Testing::resetMenus();
        Window::installPopupMenuDisplay();
    }
    void TearDown() override {
        Window::removePopupMenuDisplay();
        // Popup tests leave window at 0 and have nothing to destroy. The messages still queued are
        // handled afterwards, so none of them reaches the next test.
        if (window) Platform::Ui::destroyWindow(window);
        Platform::Ui::processPendingMessages();
        Platform::Ui::Testing::resetMenus();
    }

    // A window whose procedure runs the bar's commands, as the main window's does.
    void createWindow(WindowMenuManager& bar) {
        // The procedure keeps a reference to bar, so a test must let its posted commands be
        // handled while its bar is still in scope.
        window =
            Platform::Ui::createWindow({},
                                       [this, &bar](Platform::Ui::WindowHandle handle, Platform::Ui::Message message,
                                                    std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
                                           if (message == Platform::Ui::Message::Command) {
                                               // The id is noted before it runs, so commands also
                                               // shows ids for which the bar has no function.
                                               // Returning 0 here keeps the message from the
                                               // default procedure.
                                               commands.push_back(static_cast<std::uint32_t>(wParam));
                                               bar.runCommand(static_cast<std::uint32_t>(wParam));
                                               return 0;
                                           }
                                           return Platform::Ui::defaultWindowProc(handle, message, wParam, lParam);
                                       });
        // A fatal assertion in a helper leaves only the helper: the bar then stays unattached, but
        // the calling test goes on.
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
    // This function runs inside show(), so what it reads from isMenuActive() is the state during
    // the command, not after it.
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
    // show() returns the id of the chosen item, here one from a nested menu. The three entries in
    // order prove the sequence: the menu is on screen, the after-close function runs, then the
    // command.
    EXPECT_EQ(menu.show([&] { order.push_back("closed"); }), paste.id);
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "closed", "paste"}));
    // The menu still counts as active while its command runs, although the after-close function
    // has already been called. The flag drops only by the time show() has returned.
    EXPECT_TRUE(activeInCommand);
    EXPECT_FALSE(Window::PopupMenu::isMenuActive());

    const std::vector<MenuItems> shown = Platform::Ui::Testing::takePopupMenus();
    // One call of show() leaves one record. Its top level has three entries, the item, the
    // separator and the sub-menu; the two items of the sub-menu are held in children and do not
    // count.
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 3u);
    EXPECT_EQ(shown[0][1].kind, MenuItem::Kind::Separator);
    EXPECT_EQ(shown[0][2].kind, MenuItem::Kind::SubMenu);
    EXPECT_EQ(texts(shown[0][2].children), (std::vector<std::wstring>{L"貼り付け", L"削除"}));
    EXPECT_FALSE(shown[0][2].children[1].enabled);

    // A greyed item cannot be chosen; a dismissed menu still runs its after-close function.
    order.clear();
    // The script answers with the id of the greyed item, and show() must turn that into 0 and
    // leave its function alone. The script serves one show() only, so the next call has none.
    Platform::Ui::Testing::scriptPopupMenuChoice([&](const MenuItems&) { return greyed.id; });
    EXPECT_EQ(menu.show([&] { order.push_back("closed"); }), 0u);
    EXPECT_EQ(menu.show([&] { order.push_back("closed"); }), 0u);  // unscripted: dismissed
    EXPECT_EQ(order, (std::vector<std::string>{"closed", "closed"}));
}

// These are Qt key codes. The letters use their upper-case ASCII value, so 0x4f is O, while the
// typed text beside them in the tests is lower case.
constexpr int kQtKeyEscape = 0x01000000;
constexpr int kQtKeyReturn = 0x01000004;
constexpr int kQtKeyDown = 0x01000015;
constexpr int kQtKeyO = 0x4f;
constexpr int kQtKeyD = 0x44;
constexpr int kQtKeyN = 0x4e;
constexpr int kQtKeyR = 0x52;

// A user at the menu: keys and clicks go to the menu on screen while its own loop runs.
TEST_F(MenuScreen, PopupMenuTakesKeysAndClicksInItsOwnLoop) {
    using Platform::Ui::Testing::scriptPopupMenuInput;
    using Platform::Ui::Testing::sendPopupMenuKey;
    std::vector<std::string> order;
    Window::PopupMenu menu;
    menu.insertItem(L"切り取り(&T)", [&] { order.push_back("cut"); });
    const auto greyed = menu.insertItem(L"削除(&D)", [&] { order.push_back("delete"); });
    Window::BaseMenu::enableItem(greyed, false);
    menu.insertSeparator();
    Window::BaseMenu sub(menu, L"その他(&O)");
    const auto paste = sub.insertItem(L"貼り付け(&P)", [&] { order.push_back("paste"); });
    const auto all = sub.insertItem(L"全選択(&A)", [&] { order.push_back("all"); });
    Window::BaseMenu off(menu, L"無効(&N)");
    off.insertItem(L"実行(&R)", [&] { order.push_back("run"); });
    // A sub-menu is greyed through its position in the parent, which findItemPosition() looks up,
    // whereas a plain item is greyed through the Item that insertItem() returned.
    menu.enableItemAt(menu.findItemPosition(off), false);
    const auto closed = [&] { order.push_back("closed"); };

    struct Case {
        const char* what;
        // Each key is paired with the text it types. Mnemonics come with their letter, while Down
        // and Escape type nothing.
        std::vector<std::pair<int, std::wstring>> keys;
        std::uint32_t chosen;
        std::vector<std::string> order;
    };
    // The first item of a root menu has id 40000, which Down and Enter choose in the first row. In
    // the last row N must not open the greyed sub-menu, so Enter finds nothing to run and R cannot
    // reach the item inside; no key there closes the menu, yet show() ends with 0 once the input
    // is used up.
    const Case cases[] = {
        {"first item, Enter", {{kQtKeyDown, L""}, {kQtKeyReturn, L"\r"}}, 40000, {"closed", "cut"}},
        {"mnemonic opens the sub-menu, Enter", {{kQtKeyO, L"o"}, {kQtKeyReturn, L"\r"}}, paste.id, {"closed", "paste"}},
        {"greyed mnemonic, then Escape", {{kQtKeyD, L"d"}, {kQtKeyEscape, L""}}, 0, {"closed"}},
        {"greyed sub-menu does not open", {{kQtKeyN, L"n"}, {kQtKeyReturn, L"\r"}, {kQtKeyR, L"r"}}, 0, {"closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        order.clear();
        // Both flags start false and are set only by the script, so a menu that never opened, or a
        // script that never ran, fails the checks below.
        bool wasOpen = false;
        bool activeWhileOpen = false;
        scriptPopupMenuInput([&] {
            wasOpen = Platform::Ui::Testing::openPopupMenuRect().has_value();
            activeWhileOpen = Window::PopupMenu::isMenuActive();
            // A key has to be accepted even when it leads to nothing, such as the mnemonic of a
            // greyed item. That shows the menu was still open to receive it.
            for (const auto& [key, text] : c.keys) EXPECT_TRUE(sendPopupMenuKey(key, text));
        });
        EXPECT_EQ(menu.show(closed), c.chosen);
        EXPECT_TRUE(wasOpen);
        EXPECT_TRUE(activeWhileOpen);
        EXPECT_FALSE(Window::PopupMenu::isMenuActive());
        EXPECT_EQ(order, c.order);
        EXPECT_FALSE(Platform::Ui::Testing::openPopupMenuRect());
    }

    // A click on an item of the open sub-menu chooses it, with either button.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right button" : "left button");
        order.clear();
        scriptPopupMenuInput([&] {
            // The sub-menu has to be open first, because the item clicked below is looked up by
            // its text among what is on screen. A fatal assertion here leaves the script only, and
            // the checks after show() still run.
            ASSERT_TRUE(sendPopupMenuKey(kQtKeyO, L"o"));
            const auto item = Platform::Ui::Testing::openPopupMenuItemRect(L"全選択(&A)");
            ASSERT_TRUE(item);
            // The click goes to the middle of the item, half its width and height from its corner,
            // so a border cannot swallow it.
            EXPECT_TRUE(Platform::Ui::Testing::sendPopupMenuClick(item->x + item->width / 2, item->y + item->height / 2,
                                                                  right));
        });
        EXPECT_EQ(menu.show(closed), all.id);
        EXPECT_EQ(order, (std::vector<std::string>{"closed", "all"}));
    }
}

// The menu's own loop keeps handling the windows' messages while it is open.
TEST_F(MenuScreen, WindowMessagesAreHandledWhileAPopupMenuIsOpen) {
    WindowMenuManager bar;
    createWindow(bar);
    bool handled = false;
    bool menuOpenThen = false;
    // The command is registered with the bar without a menu item, so it can be reached only by its
    // id, as the message below does.
    const std::uint32_t probe = bar.registerCommand([&] {
        handled = true;
        menuOpenThen = Platform::Ui::Testing::openPopupMenuRect().has_value();
    });
    Window::PopupMenu menu;
    menu.insertItem(L"項目", [] {});
    // The message is queued before show() and nothing handles messages in between. If the probe
    // runs with a menu open, it must have been the menu's own loop that delivered it.
    ASSERT_TRUE(Platform::Ui::postMessage(window, Platform::Ui::Message::Command, probe, 0));
    Platform::Ui::Testing::scriptPopupMenuInput({});
    // The command that ran belonged to the window, so it neither closes the popup menu as a choice
    // nor changes its result of 0.
    EXPECT_EQ(menu.show(), 0u);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(menuOpenThen);
}

// A menu without items never opens, so no invisible menu holds the next click; its after-close still runs.
TEST_F(MenuScreen, AnEmptyPopupMenuDoesNotOpen) {
    Window::PopupMenu menu;
    bool opened = false;
    bool closed = false;
    // The script would set opened if a menu were on screen when it ran. The flag therefore stays
    // false both when the menu is skipped and when the script is never called.
    Platform::Ui::Testing::scriptPopupMenuInput(
        [&] { opened = Platform::Ui::Testing::openPopupMenuRect().has_value(); });
    EXPECT_EQ(menu.show([&] { closed = true; }), 0u);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Platform::Ui::Testing::openPopupMenuRect());
}

// Each run of radio items keeps the mark its caller set: checking one run's item never clears another's.
TEST_F(MenuScreen, RadioRunsInOneMenuKeepTheirOwnMarks) {
    Window::PopupMenu menu;
    std::vector<Window::BaseMenu::Item> items;
    // The item is first made a radio item and then marked or unmarked, and the Item kept in items
    // is the one that setRadioCheck() returned.
    const auto radio = [&](const wchar_t* text, bool checked) {
        items.push_back(menu.setRadioCheck(menu.insertItem(text, [] {})));
        Window::BaseMenu::checkItem(items.back(), checked);
    };
    // Three runs stand in this menu. The separator parts the first two and the plain item 中央 parts
    // the second from the third, so the last run is a single item. If marking 下 or 小 cleared marks
    // across the whole menu, 左 would lose its own.
    radio(L"左", true);
    radio(L"右", false);
    menu.insertSeparator();
    radio(L"上", false);
    radio(L"下", true);
    menu.insertItem(L"中央", [] {});
    radio(L"小", true);
    EXPECT_EQ(menu.show(), 0u);
    const std::vector<MenuItems> shown = Platform::Ui::Testing::takePopupMenus();
    ASSERT_EQ(shown.size(), 1u);
    std::vector<std::wstring> marked;
    for (const MenuItem& item : shown[0]) {
        if (item.checked) marked.push_back(item.text);
        // The radio look is expected on each command except 中央. The separator is not a command, so
        // for it the expected value is false too.
        EXPECT_EQ(item.radioCheck, item.kind == MenuItem::Kind::Command && item.text != L"中央") << "radio look";
    }
    EXPECT_EQ(marked, (std::vector<std::wstring>{L"左", L"下", L"小"}));
}

// A key held when the menu opened and let go while it was open (the menu had the keyboard) reads as up
// once the menu has closed: the check that follows every popup menu reports such a release from it.
TEST_F(MenuScreen, AKeyLetGoWhileAPopupMenuIsOpenReadsAsUpAfterIt) {
    // The same key has two codes here: this one is sent to the open menu, and the virtual key
    // below is what isKeyDown() is asked for.
    constexpr int kQtKeyControl = 0x01000021;
    const std::uint32_t control = Platform::Ui::VirtualKey::Control;
    Window::PopupMenu menu;
    const auto item = menu.insertItem(L"切り取り", [] {});
    // It starts as true, and again before each round, so a hook that never runs fails the check
    // instead of passing by chance.
    bool downAtDone = true;
    // The hook is set once and serves both rounds. It reads the key during show(), which matters
    // because code that runs there must already see the release.
    Window::PopupMenu::setMenuDoneHook([&] { downAtDone = Platform::Ui::isKeyDown(control); });
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "chosen" : "dismissed");
        Platform::Ui::Testing::setKeyDown(control, true);
        downAtDone = true;
        Platform::Ui::Testing::scriptPopupMenuInput([&] {
            // The release goes to the menu alone and no window is told of it. The key state must
            // be put right by the menu, whether an item is chosen or Escape ends it.
            EXPECT_TRUE(Platform::Ui::Testing::sendPopupMenuKeyRelease(kQtKeyControl));
            if (choose) {
                EXPECT_TRUE(Platform::Ui::Testing::sendPopupMenuKey(kQtKeyDown));
                EXPECT_TRUE(Platform::Ui::Testing::sendPopupMenuKey(kQtKeyReturn, L"\r"));
            } else {
                EXPECT_TRUE(Platform::Ui::Testing::sendPopupMenuKey(kQtKeyEscape));
            }
        });
        EXPECT_EQ(menu.show(), choose ? item.id : 0u);
        EXPECT_FALSE(downAtDone);
        EXPECT_FALSE(Platform::Ui::isKeyDown(control));
    }
    // The hook is shared by all popup menus and refers to a local of this test, so it has to be
    // removed before the test returns.
    Window::PopupMenu::setMenuDoneHook({});
    Platform::Ui::Testing::clearKeyState();
}

// The menu opens with its top-left corner at the pointer, and stays whole on screen near its edges.
TEST_F(MenuScreen, PopupMenuOpensAtThePointerAndKeepsOnScreen) {
    Window::PopupMenu menu;
    for (const wchar_t* text : {L"レイヤーを挿入", L"レイヤーを削除", L"レイヤー名を変更", L"他のレイヤーを全表示"})
        menu.insertItem(text, [] {});
    const Platform::Ui::Rect screen = Platform::Ui::Testing::popupMenuScreenRect();
    // The points below lie 20 and 30 pixels in from one side and 2 from the other, which makes
    // sense only on a screen clearly larger than that.
    ASSERT_GT(screen.width, 200);
    ASSERT_GT(screen.height, 200);
    const int right = screen.x + screen.width;
    const int bottom = screen.y + screen.height;
    // The four points cover room on both sides, the right edge, the bottom edge and the corner of
    // both. On a screen from 0 to 800, the right-hand x is 798; a menu 100 wide would end at 898,
    // so it has to open to the left.
    const std::pair<int, int> points[] = {{screen.x + 20, screen.y + 30},
                                          {right - 2, screen.y + 30},
                                          {screen.x + 20, bottom - 2},
                                          {right - 2, bottom - 2}};
    for (const auto& [x, y] : points) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        ASSERT_TRUE(Platform::Ui::setCursorPos(x, y));
        std::optional<Platform::Ui::Rect> open;
        // The rectangle can be read only while the menu is open, so the script copies it out. An
        // empty value afterwards means that no menu was seen.
        Platform::Ui::Testing::scriptPopupMenuInput([&] { open = Platform::Ui::Testing::openPopupMenuRect(); });
        EXPECT_EQ(menu.show(), 0u);
        // getMenuPoint() gives the pointer's place, also when the menu itself had to open on the
        // other side of it.
        EXPECT_EQ(Window::PopupMenu::getMenuPoint().x, x);
        EXPECT_EQ(Window::PopupMenu::getMenuPoint().y, y);
        ASSERT_TRUE(open);
        EXPECT_GE(open->x, screen.x);
        EXPECT_GE(open->y, screen.y);
        EXPECT_LE(open->x + open->width, right);
        EXPECT_LE(open->y + open->height, bottom);
        // Where there is room it starts at the pointer; at an edge it opens towards the other side.
        if (x + open->width <= right) {
            EXPECT_EQ(open->x, x);
        } else {
            // The right end lies one past the last column. A menu whose last column is the
            // pointer's own therefore ends at x + 1, and that is the furthest it may reach.
            EXPECT_LE(open->x + open->width, x + 1);
        }
        if (y + open->height <= bottom) {
            EXPECT_EQ(open->y, y);
        } else {
            EXPECT_LE(open->y + open->height, y + 1);
        }
    }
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
    // The key name is stored apart from the item's text. It is joined to the text with a tab, so a
    // new text from the provider does not lose it.
    Window::BaseMenu::setItemShortcutText(undo, L"Ctrl+Z");

    bool canUndo = false;
    bool gridOn = true;
    int asked = 0;
    std::wstring undoText = L"元に戻す (移動)";
    // The functions refer to locals, so changing canUndo, gridOn or undoText changes the next
    // answer without touching the menu.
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
    // One opening asks once. Setting the condition and updating the bar did not ask, or the count
    // would be higher.
    EXPECT_EQ(asked, 1);
    const MenuItem* undoShown = findText(*shown, L"元に戻す (移動)\tCtrl+Z");
    ASSERT_NE(undoShown, nullptr) << "the provided text keeps the key name";
    EXPECT_FALSE(undoShown->enabled);
    EXPECT_TRUE(findText(*shown, L"グリッド")->checked);
    // The item sits in a nested menu, and opening the top menu is enough for its condition to be
    // applied.
    EXPECT_FALSE(findText(*shown, L"広く")->enabled);
    EXPECT_FALSE(Platform::Ui::Testing::chooseMenuBarItem(window, undo.id)) << "greyed";

    // Every opening asks again (also of another top menu).
    canUndo = true;
    gridOn = false;
    undoText = L"元に戻す (削除)";
    shown = Platform::Ui::Testing::openMenuBarMenu(window, 0);
    shown = Platform::Ui::Testing::openMenuBarMenu(window, 1);
    // The count goes from 1 to 3: the opening of menu 0 asks for the item in menu 1 too, and the
    // opening of menu 1 asks again. The refused choice before them added nothing.
    EXPECT_EQ(asked, 3);
    ASSERT_NE(findText(*shown, L"元に戻す (削除)\tCtrl+Z"), nullptr);
    EXPECT_TRUE(findText(*shown, L"元に戻す (削除)\tCtrl+Z")->enabled);
    EXPECT_FALSE(findText(*shown, L"グリッド")->checked);

    // Choosing reaches the window procedure as a command once the menu has closed.
    ASSERT_TRUE(Platform::Ui::Testing::chooseMenuBarItem(window, undo.id));
    // Choosing only queues the command. The function runs when the messages are processed, through
    // the window procedure.
    EXPECT_EQ(undone, 0);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(commands, std::vector<std::uint32_t>{undo.id});
    EXPECT_EQ(undone, 1);
    // The item's name is built from the top menu's label and the item's current text, so it
    // follows the last provided text and includes the key name.
    EXPECT_EQ(WindowMenu::getItemName(undo), L"編集:元に戻す (削除)\tCtrl+Z");
}

// A user at the bar: a click on a title opens its menu refreshed; keys pass greyed items by, and the chosen
// item's command reaches the window once the menu has closed.
TEST_F(MenuScreen, BarMenuOpensByClickAndTakesKeys) {
    WindowMenuManager bar;
    createWindow(bar);
    Platform::Ui::showWindow(window, Platform::Ui::ShowCommand::Normal);
    WindowMenu& edit = bar.topMenu(1);
    std::vector<std::string> ran;
    const WindowMenu::Item undo = edit.insertItem(L"元に戻す", [&] { ran.push_back("undo"); });
    const WindowMenu::Item grid = edit.insertItem(L"グリッド", [&] { ran.push_back("grid"); });
    int asked = 0;
    bar.setEnableCondition(undo, [&] {
        ++asked;
        return false;
    });
    bar.setCheckCondition(grid, [] { return true; });
    Platform::Ui::updateMenuBar(window);

    ASSERT_TRUE(Platform::Ui::Testing::clickMenuBarTitle(window, 1));
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(Platform::Ui::Testing::openPopupMenuRect());
    // A single Down lands on the second item, since the first is greyed by its condition. Enter
    // then chooses grid, not undo.
    EXPECT_TRUE(Platform::Ui::Testing::sendPopupMenuKey(kQtKeyDown));
    EXPECT_TRUE(Platform::Ui::Testing::sendPopupMenuKey(kQtKeyReturn, L"\r"));
    EXPECT_FALSE(Platform::Ui::Testing::openPopupMenuRect());
    EXPECT_TRUE(ran.empty()) << "the command comes as a message after the menu closed";
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(commands, std::vector<std::uint32_t>{grid.id});
    EXPECT_EQ(ran, std::vector<std::string>{"grid"});

    // Escape ends the menu without a command.
    ASSERT_TRUE(Platform::Ui::Testing::clickMenuBarTitle(window, 1));
    // The second click on the title asks the condition again; keys pressed in an open menu do not.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Platform::Ui::Testing::sendPopupMenuKey(kQtKeyEscape));
    EXPECT_FALSE(Platform::Ui::Testing::openPopupMenuRect());
    Platform::Ui::processPendingMessages();
    // Escape queued nothing, so the one command from the first opening is still the only one.
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(MenuScreen, BarHasItsFiveTopMenusAndOwnIds) {
    WindowMenuManager bar;
    createWindow(bar);
    Window::PopupMenu popup;
    const auto first = bar.topMenu(0).insertItem(L"開く", [] {});
    // The bar and the popup menu both start at 40000. An id is unique only within its root, so it
    // says nothing without the menu it came from.
    EXPECT_EQ(first.id, 40000u);
    EXPECT_EQ(popup.insertItem(L"x", [] {}).id, 40000u) << "each root counts its own ids";
    EXPECT_EQ(first.label, WindowMenuManager::kTopMenuLabels[0]);
    Platform::Ui::updateMenuBar(window);
    EXPECT_EQ(texts(bar.barItems()), (std::vector<std::wstring>{L"ファイル", L"編集", L"表示", L"設定", L"その他"}));
    EXPECT_GT(Platform::Ui::menuBarHeight(window), 0);
    // A top menu without items still opens, unlike an empty popup menu. Valid positions run from 0
    // to 4, and 5 is refused.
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

// Writes an entry as its text, and a group with the texts of its children in brackets: a group G
// holding x and z becomes G[x,z]. It goes one level down only, so a group within a group would
// show just its name.
std::wstring describe(const Window::MenuEntry& entry) {
    if (!entry.subMenu) return entry.text;
    std::wstring text = entry.text + L"[";
    for (std::size_t i = 0; i < entry.subMenu->entries.size(); ++i)
        text += (i ? L"," : L"") + entry.subMenu->entries[i].text;
    return text + L"]";
}

TEST(ItemList, FillsNumberedPlainAndGrouped) {
    // With 300 letters the name is longer than an entry can hold, so the cut is exercised.
    const std::wstring longName(300, L'n');
    // A numbered text is cut to 259 characters. With 255 letters after the three of "&1 ", 258 are
    // used and a doubled "&&" would be split, so it is dropped whole. In the grouped row both G
    // names share one group, and H stands before b although b comes first in names. A backslash at
    // the very start or end makes no group; in "c\\\\" the first one splits, leaving a backslash
    // as the entry.
    const std::vector<ListCase> cases = {
        {"numbered", {L"a.prj", L"b.prj"}, true, true, {L"&1 a.prj", L"&2 b.prj"}},
        {"numbered cut", {longName}, true, false, {(L"&1 " + longName).substr(0, 259)}},
        // A file name's "&" shows as written; only the number is a mnemonic, also where the cut falls.
        {"numbered ampersand", {L"R&D.prj"}, true, false, {L"&1 R&&D.prj"}},
        {"numbered cut in &&", {std::wstring(255, L'n') + L"&x"}, true, false, {L"&1 " + std::wstring(255, L'n')}},
        {"grouped", {L"a", L"G\\x", L"b", L"H\\y", L"G\\z"}, false, true, {L"a", L"G[x,z]", L"H[y]", L"b"}},
        {"edge backslashes", {L"\\a", L"b\\", L"c\\\\"}, false, true, {L"\\a", L"c[\\]", L"b\\"}},
        {"not grouped", {L"G\\x"}, false, false, {L"G\\x"}},
        {"too many names", {L"1", L"2", L"3", L"4", L"5", L"6"}, false, false, {L"1", L"2", L"3", L"4", L"5"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new bar, so ids and entries of one case cannot show up in the next.
        WindowMenuManager bar;
        WindowMenu recent(bar.topMenu(0), L"最近使ったファイル");
        std::vector<std::uint32_t> chosen;
        std::vector<std::wstring> names = c.names;
        // The list has five slots and reads its names through the function, not from a copy given
        // here. The position k it hands to the first function counts from 0.
        auto& list = recent.addItemList(
            recent.getMenu(), 5, [&](std::uint32_t k) { chosen.push_back(k); }, [&] { return names; }, c.grouped);
        ::Test::LogCapture log;
        // The update is called directly, so these cases need no window and no opening of a menu.
        list.updateItemList(c.numbered);
        std::vector<std::wstring> shown;
        for (const auto& entry : recent.getMenu()->entries) shown.push_back(describe(entry));
        EXPECT_EQ(shown, c.shown);
        // Six names for five slots drop the last one and log a single warning; any other case must
        // log none.
        EXPECT_EQ(log.count("WARN"), c.names.size() > 5 ? 1u : 0u);
        // The k-th name runs on-select(k), wherever the grouping put it.
        for (std::uint32_t k = 0; k < std::min<std::size_t>(c.names.size(), 5); ++k)
            EXPECT_TRUE(bar.runCommand(list.firstId() + k));
        // The expected positions are simply 0 up to the number of used slots. In the grouped row
        // "G\\z" is shown second within G but still answers with 4, its place in names.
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
    // The WindowMenu made here ends with the statement. The list goes on working with the menu
    // that getMenu() gave, as the openings below show.
    auto& toolList = tools.addItemList(
        WindowMenu(tools, L"ツール").getMenu(), 3, {},
        [] {
            return std::vector<std::wstring>{L"フィルタ\\ぼかし", L"計測", L"色調\\ぼかし"};
        },
        true);

    auto shown = Platform::Ui::Testing::openMenuBarMenu(window, 0);
    ASSERT_NE(findText(*shown, L"&1 a.prj"), nullptr);
    names = {L"b.prj", L"a.prj"};
    shown = Platform::Ui::Testing::openMenuBarMenu(window, 0);
    // The new first name moves a.prj from 1 to 2 at the next opening. Its position is then 1, and
    // that is what the chosen command reports.
    ASSERT_NE(findText(*shown, L"&2 a.prj"), nullptr);
    ASSERT_TRUE(Platform::Ui::Testing::chooseMenuBarItem(window, findText(*shown, L"&2 a.prj")->id));
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(opened, std::vector<std::uint32_t>{1});

    // A frozen list becomes shortcut commands and is never refilled. Each is named by its whole name, so
    // the same text in two groups gives two commands; each is bound to its entry in its group's menu.
    const auto shortcuts = toolList.freeze(tools.label());
    // The result pairs each full name with its item. All three slots are used here, so three pairs
    // come back.
    ASSERT_EQ(shortcuts.size(), 3u);
    EXPECT_EQ(shortcuts[0].first, L"その他:フィルタ\\ぼかし");
    EXPECT_EQ(shortcuts[1].first, L"その他:計測");
    EXPECT_EQ(shortcuts[2].first, L"その他:色調\\ぼかし");
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(shortcuts[k].second.id, toolList.firstId() + k);
        // The item's own text is the part after the group name. The second entry has no group and
        // keeps its whole text.
        EXPECT_EQ(Window::BaseMenu::getItemText(shortcuts[k].second), k == 1 ? L"計測" : L"ぼかし");
    }
    EXPECT_TRUE(toolList.frozen());
    shown = Platform::Ui::Testing::openMenuBarMenu(window, 4);
    ASSERT_NE(findText(*shown, L"ぼかし"), nullptr) << "the frozen list keeps its plain entries";
    EXPECT_EQ(findText(*shown, L"&1 フィルタ\\ぼかし"), nullptr);
    (void)list;
}

// The rebuilt items are the table's one set of commands: they take the ids of the items they replace.
TEST_F(MenuScreen, RebuildEmptiesTheTopMenusAndTheCommandTable) {
    WindowMenuManager bar;
    createWindow(bar);
    std::vector<std::uint32_t> ids;
    // The count after this call shows that setting the builder also runs it once, so no separate
    // first rebuild is needed. The same function runs again at each rebuild.
    bar.setBuilder([&](WindowMenuManager& manager) {
        const auto item = manager.topMenu(2).insertItem(L"拡大", [] {});
        manager.setEnableCondition(item, [] { return false; });
        WindowMenu recent(manager.topMenu(0), L"最近");
        recent.addItemList(recent.getMenu(), 2, {}, [] { return std::vector<std::wstring>{L"x"}; });
        ids.push_back(item.id);
    });
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(bar.itemLists().size(), 1u);
    // The count is one item plus the two slots of the list. Slots take up ids even when unused:
    // the list provides just one name.
    EXPECT_EQ(bar.getCommandCount(), 3u);
    bar.rebuild();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], ids[0]);
    // Had the old commands stayed in the table, it would now hold six, and the conditions of
    // removed items would still be asked.
    EXPECT_EQ(bar.getCommandCount(), 3u);
    EXPECT_EQ(bar.itemLists().size(), 1u) << "the old list went with its menu";
    const auto shown = Platform::Ui::Testing::openMenuBarMenu(window, 2);
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ((*shown)[0].id, ids[1]);
    EXPECT_FALSE((*shown)[0].enabled);
    // An id outside the table is refused with false and runs nothing.
    EXPECT_FALSE(bar.runCommand(ids[1] + 100));
}

TEST_F(MenuScreen, LanguageSwitchRebuildsTheBarWithTranslatedNamesUnderTheSameIds) {
    ::Test::TempDir folder;
    folder.write("test.mbl2", "[Menu]\n表示=View\n拡大=Zoom in\n");
    const std::wstring previous = System::FileName::getVariable(L"%Language%");
    System::FileName::setVariable(L"%Language%", folder.path().wstring());
    {
        System::Config::DocumentReference document;
        document.get().findOrAddValue("Translate", "Language").text = "";
        System::Singleton<Translate::TranslateService> translate;
        // The first build has to happen with translation off, so that the names of the second
        // build can be told from it.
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
        // Applying the language calls the bar's builder again by itself; the test never calls
        // rebuild(). The second entry in items comes from that run.
        service.applyLanguage();
        ASSERT_TRUE(Translate::translationActive);
        ASSERT_EQ(items.size(), 2u);
        // Anything that refers to a command by its id keeps working after the switch, although the
        // item and its name are new.
        EXPECT_EQ(items[1].id, items[0].id);
        EXPECT_EQ(bar.getCommandCount(), 1u);
        // Both parts of the name are translated on their own, 表示 to View and 拡大 to Zoom in, and
        // then joined.
        EXPECT_EQ(WindowMenu::getItemName(items[1]), L"View:Zoom in");
        EXPECT_EQ(bar.barItems()[2].text, L"View");
        const auto shown = Platform::Ui::Testing::openMenuBarMenu(window, 2);
        ASSERT_EQ(shown->size(), 1u);
        EXPECT_EQ((*shown)[0].text, L"Zoom in");
        EXPECT_EQ((*shown)[0].id, items[1].id);
        Translate::translationActive = false;
    }
    // The variable and the flag are process-wide, so later tests would otherwise read this test's
    // folder or translate their texts.
    System::FileName::setVariable(L"%Language%", previous);
    Translate::translationActive = false;
}

}  // namespace

namespace {

// The failure names the call, a true reason and the place, whatever the last error held before.
TEST(MenuBarFailure, AnUnknownWindowIsReportedAsAnInvalidHandle) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    WindowMenuManager bar;
    errno = 0;
    // If nothing is thrown, this text stays and appears in the failure output. The exception's
    // text is copied because the error ends with the catch block.
    std::string text = "no exception";
    try {
        // The number is no handle that this test obtained from createWindow(), so the call is
        // expected to throw instead of attaching the bar.
        bar.setWindowMenu(987654);
    } catch (const System::Exception::Error& error) {
        text = error.what();
    }
    EXPECT_NE(text.find("SetMenu() failed."), std::string::npos) << text;
    // 0x80070006 is Win32 error 6, invalid handle, in HRESULT form. With errno at 0 beforehand,
    // this reason has to come from the failed call itself.
    EXPECT_NE(text.find("HRESULT: 0x80070006\nThe handle is invalid."), std::string::npos) << text;
    EXPECT_NE(text.find("[Place]\nWindow::WindowMenuManager::setWindowMenu()"), std::string::npos) << text;
}

}  // namespace
