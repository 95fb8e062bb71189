// The menu model: command ids, items, separators and sub-menus, enable, check and shortcut texts,
// translation, and showing a popup menu.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/TestHooks.h"
#include "support/TestLanguage.h"
#include "system/Config.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace {

using Window::BaseMenu;
using Window::MenuEntry;
using Window::PopupMenu;

// Installs a tracker for one test and removes it after.
class Popups : public ::testing::Test {
protected:
    // The cursor source and the tracker are set on PopupMenu itself and capture this fixture. The
    // tracker stands in for the user: it records what it was given and returns the preset id.
    void SetUp() override {
        PopupMenu::setCursorSource([this] { return cursor; });
        PopupMenu::setTracker([this](const PopupMenu& menu, Window::MenuPoint point) {
            shownAt.push_back(point);
            // Recorded from inside the tracker, because the active flag is down again by the time
            // show returns.
            activeWhileTracked = PopupMenu::isMenuActive();
            shownEntries = menu.model().entries.size();
            return choose;
        });
    }
    // Both callbacks hold this fixture's address, so they must go before it does.
    // PopupMenuWithoutTracker also relies on no tracker being left installed.
    void TearDown() override {
        PopupMenu::setTracker({});
        PopupMenu::setCursorSource({});
    }

    // Two different coordinates, so that swapping x and y would be noticed.
    Window::MenuPoint cursor{120, 45};
    // 0 stands for a menu closed without a choice.
    std::uint32_t choose = 0;
    std::vector<Window::MenuPoint> shownAt;
    bool activeWhileTracked = false;
    std::size_t shownEntries = 0;
};

TEST(BaseMenu, IdsStartAt40000PerRootAndNeverRepeat) {
    PopupMenu first;
    PopupMenu second;
    const BaseMenu::Item a = first.insertItem(L"a", [] {});
    const std::uint32_t b = first.registerCommand([] {});
    // Constructing a sub-menu uses up no id: the item added to it next still gets 40002.
    BaseMenu sub(first, L"sub");
    const BaseMenu::Item c = sub.insertItem(L"c", [] {});  // a sub-menu shares its root's table
    const BaseMenu::Item other = second.insertItem(L"x", [] {});

    EXPECT_EQ(a.id, 40000u);
    EXPECT_EQ(b, 40001u);
    EXPECT_EQ(c.id, 40002u);
    EXPECT_EQ(other.id, 40000u) << "each root counts its own ids";
    // The item, the bare command and the sub-menu's item all count in the root's table.
    EXPECT_EQ(first.getCommandCount(), 3u);
    EXPECT_EQ(a.menu, first.getMenu());
    // The id comes from the root, but the item names the menu that holds it directly.
    EXPECT_EQ(c.menu, sub.getMenu());
}

TEST(BaseMenu, EntriesKeepTheirOrderWithSeparatorsAndSubMenus) {
    PopupMenu menu;
    menu.insertItem(L"one", [] {});
    menu.insertSeparator();
    BaseMenu sub(menu, L"group");
    const BaseMenu::Item inner = sub.insertItem(L"inner", [] {});
    // Added after the sub-menu was filled, yet it lands at index 3: a sub-menu takes its place
    // when constructed, and its own items don't count in the parent.
    menu.insertItem(L"two", [] {});

    const auto& entries = menu.model().entries;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].type, MenuEntry::Type::kString);
    EXPECT_EQ(entries[0].text, L"one");
    EXPECT_EQ(entries[1].type, MenuEntry::Type::kSeparator);
    EXPECT_EQ(entries[2].type, MenuEntry::Type::kSubMenu);
    EXPECT_EQ(entries[2].text, L"group");
    ASSERT_TRUE(entries[2].subMenu);
    ASSERT_EQ(entries[2].subMenu->entries.size(), 1u);
    EXPECT_EQ(entries[2].subMenu->entries[0].id, inner.id);
    EXPECT_EQ(entries[3].text, L"two");

    // Positions count separators too, so the sub-menu is at 2 after one item and one separator.
    EXPECT_EQ(menu.findItemPosition(sub), 2);
    PopupMenu elsewhere;
    BaseMenu stranger(elsewhere, L"s");
    // A sub-menu of another root gives -1 rather than a position.
    EXPECT_EQ(menu.findItemPosition(stranger), -1);
    // The model finds items through sub-menus.
    EXPECT_EQ(menu.model().findItem(inner.id), &entries[2].subMenu->entries[0]);
}

TEST(BaseMenu, EnableCheckRadioAndShortcutText) {
    PopupMenu menu;
    const BaseMenu::Item item = menu.insertItem(L"保存", [] {});
    EXPECT_TRUE(BaseMenu::isItemEnabled(item));
    BaseMenu::enableItem(item, false);
    EXPECT_FALSE(BaseMenu::isItemEnabled(item));
    BaseMenu::checkItem(item, true);
    EXPECT_TRUE(BaseMenu::isItemChecked(item));
    // setRadioCheck hands back the item it marked, and the mark itself is read from the model.
    EXPECT_EQ(menu.setRadioCheck(item).id, item.id);
    EXPECT_TRUE(menu.model().findItem(item.id)->radioCheck);

    BaseMenu::setItemShortcutText(item, L"Ctrl+S");
    EXPECT_EQ(BaseMenu::getItemText(item), L"保存\tCtrl+S");
    // A second shortcut replaces the part after the tab instead of adding to it, and an empty one
    // removes the tab as well.
    BaseMenu::setItemShortcutText(item, L"F2");
    EXPECT_EQ(BaseMenu::getItemText(item), L"保存\tF2");
    BaseMenu::setItemShortcutText(item, L"");
    EXPECT_EQ(BaseMenu::getItemText(item), L"保存");

    // A whole sub-menu is greyed by its position.
    BaseMenu sub(menu, L"sub");
    // The sub-menu follows a single item, so its position is 1, the entry checked next.
    menu.enableItemAt(menu.findItemPosition(sub), false);
    EXPECT_FALSE(menu.model().entries[1].enabled);
    menu.enableItemAt(7, false);  // outside the menu: nothing

    // An item that is not in its menu reads as greyed and ignores changes.
    const BaseMenu::Item missing{menu.getMenu(), 49999};
    BaseMenu::enableItem(missing, true);
    EXPECT_FALSE(BaseMenu::isItemEnabled(missing));
    EXPECT_EQ(BaseMenu::getItemText(missing), L"");
}

TEST(BaseMenu, TextsAreTranslatedWhileALanguageIsLoaded) {
    ::Test::TestLanguage language("[Menu]\n切り取り=Cut\nグループ=Group\n表示=View\n[Message]\nコピー=Copy\n");
    // Without an active translation the lookups below would compare untranslated texts, so the
    // test stops here.
    ASSERT_TRUE(Translate::translationActive);
    {
        PopupMenu menu;
        const BaseMenu::Item cut = menu.insertItem(L"切り取り", [] {});
        const BaseMenu::Item copy = menu.insertItem(L"コピー", [] {});  // only the Menu table counts
        BaseMenu sub(menu, L"グループ");
        EXPECT_EQ(BaseMenu::getItemText(cut), L"Cut");
        EXPECT_EQ(BaseMenu::getItemText(copy), L"コピー");
        EXPECT_EQ(menu.model().entries[2].text, L"Group");
        // Replaces the text at position 0 with the translation of the new key, not of the text
        // already there.
        menu.translateItem(0, L"表示");
        EXPECT_EQ(menu.model().entries[0].text, L"View");

        // With the switch off, a key that the table does hold stays as written when a new item is
        // inserted.
        Translate::translationActive = false;
        const BaseMenu::Item plain = menu.insertItem(L"切り取り", [] {});
        EXPECT_EQ(BaseMenu::getItemText(plain), L"切り取り");
    }
}

// The active flag is followed through one show: up while tracking, down in the close function, up
// again in the command and down after the return.
TEST_F(Popups, ChosenItemRunsAfterTheCloseFunction) {
    PopupMenu menu;
    std::vector<std::string> calls;
    bool activeInCommand = false;
    menu.insertItem(L"a", [&] { calls.push_back("a"); });
    const BaseMenu::Item b = menu.insertItem(L"b", [&] {
        calls.push_back("b");
        activeInCommand = PopupMenu::isMenuActive();
    });
    // The id is known only after the insertion, so the tracker's answer is set here, before show.
    choose = b.id;

    EXPECT_EQ(menu.show([&] {
        calls.push_back("closed");
        EXPECT_FALSE(PopupMenu::isMenuActive());
    }),
              b.id);
    EXPECT_EQ(calls, (std::vector<std::string>{"closed", "b"}));
    EXPECT_TRUE(activeWhileTracked);
    EXPECT_TRUE(activeInCommand);
    EXPECT_FALSE(PopupMenu::isMenuActive());
    EXPECT_EQ(shownEntries, 2u);
    ASSERT_EQ(shownAt.size(), 1u);
    EXPECT_EQ(shownAt[0].x, 120);
    EXPECT_EQ(shownAt[0].y, 45);
    // The point stays readable after the menu has closed.
    EXPECT_EQ(PopupMenu::getMenuPoint().x, 120);
}

TEST_F(Popups, DismissedUnknownOrEmptyChoicesRunNothing) {
    PopupMenu menu;
    int runs = 0;
    int closes = 0;
    menu.insertItem(L"a", [&] { ++runs; });
    // An item with a null command still gets an id and can be chosen.
    const BaseMenu::Item empty = menu.insertItem(L"empty", nullptr);

    // The three cases are no choice, an id that was never handed out and a known id without a
    // command. In each, show still returns the id the tracker gave.
    for (const std::uint32_t id : {0u, 45678u, empty.id}) {
        choose = id;
        EXPECT_EQ(menu.show([&] { ++closes; }), id);
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(closes, 3) << "the close function runs also when nothing was chosen";
    EXPECT_FALSE(menu.runCommand(45678));
}

TEST_F(Popups, ACommandsErrorIsShownAndAFaultPassesOnBothLeavingTheMenuInactive) {
    PopupMenu menu;
    // Empties the record of message boxes, so that the count of one below covers this test alone.
    Platform::Ui::Testing::takeMessageBoxes();
    choose =
        menu.insertItem(L"fails", [] { throw System::Exception::fromMessage("Test::fails", "failed.", "x.txt"); }).id;
    EXPECT_EQ(menu.show(), choose) << "the error is the command's: shown, and the menu returns";
    EXPECT_FALSE(PopupMenu::isMenuActive());
    const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box carries the message, a blank line and then the detail under its [Note] heading.
    EXPECT_NE(boxes[0].request.text.find(L"failed.\n\n[Note]\nx.txt"), std::wstring::npos);
    // A fault of the program's own keeps the path that ends it with a backup.
    choose = menu.insertItem(L"faults", [] { throw std::logic_error("broken"); }).id;
    EXPECT_THROW(menu.show(), std::logic_error);
    // The flag must also come down when the exception leaves show, or the menu would count as
    // active from then on.
    EXPECT_FALSE(PopupMenu::isMenuActive());
}

// Uses no fixture, so no tracker is installed: show returns 0 as if the user had dismissed the
// menu.
TEST(PopupMenuWithoutTracker, ShowsNothingAndRunsOnlyTheCloseFunction) {
    PopupMenu menu;
    int runs = 0;
    bool closed = false;
    menu.insertItem(L"a", [&] { ++runs; });
    EXPECT_EQ(menu.show([&] { closed = true; }), 0u);
    EXPECT_TRUE(closed);
    EXPECT_EQ(runs, 0);
}

}  // namespace
