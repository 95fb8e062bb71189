// The shortcut key dialog over a shortcut table: keys captured from synthetic key events (with the
// modifiers, Tab, Escape, a right release), the duplicate markers, the resets, and OK's codes, menu texts
// and keyboard.ini; a click that ends a capture (on OK, on the next row) does its own work too.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "menu/DialogHelpers.h"
#include "menu/dialog/ShortcutKeyDialog.h"
#include "platform/ui/TestHooks.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace {

using namespace DialogTest;
using Window::Shortcut;
namespace Vk = Ui::VirtualKey;

constexpr std::uint32_t kCtrl = Shortcut::kCtrl;

class ShortcutKeyDialogTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()),
                                                 System::utf8ToWide((dir.path() / "data").string()));
        std::filesystem::create_directories(dir.path() / "data");
        table.emplace();
        Window::ShortcutTable& t = *Window::ShortcutTable::instance();
        saveItem = menu.insertItem(L"保存", [] {});
        t.registerCommand(L"保存", kCtrl | 'S', {}, saveItem.menu, saveItem.id);
        t.registerCommand(
            L"開く", kCtrl | 'O', [] {}, nullptr, 0);
        t.registerCommand(
            L"再生", Vk::Space, [] {}, nullptr, 0);
    }
    void TearDown() override {
        table.reset();
        Window::PopupMenu::setTracker({});
        System::FileName::clearVariableList();
        Fixture::TearDown();
    }
    static Window::ShortcutTable& shortcuts() { return *Window::ShortcutTable::instance(); }
    std::vector<std::uint32_t> codes() const {
        std::vector<std::uint32_t> result;
        for (const Shortcut& s : shortcuts().shortcuts) result.push_back(s.code);
        return result;
    }
    // Clicks the key cell of a row: the key editor opens over it with the focus.
    static void openKeyCell(Dialog::ShortcutKeyDialog::ListView& list, int row) {
        const Ui::Rect cell = Ui::listCellRect(list.control, row, 1);
        Ui::Testing::clickControl(list.control, cell.x + cell.width / 2, cell.y + cell.height / 2);
    }
    static std::vector<std::wstring> keyTexts(Dialog::ShortcutKeyDialog::ListView& list) {
        std::vector<std::wstring> texts;
        for (auto* row : list.getItemList()) texts.push_back(row->keyText);
        return texts;
    }

    ::Test::TempDir dir;
    std::optional<System::Singleton<Window::ShortcutTable>> table;
    Window::PopupMenu menu;
    Window::BaseMenu::Item saveItem;
};

TEST_F(ShortcutKeyDialogTest, KeysAreCapturedWithTheirModifiersAndOkStoresThemWithTheirMenuTextAndFile) {
    Dialog::ShortcutKeyDialog dialog;
    dialog.title = Dialog::ShortcutKeyDialog::kTitle;
    std::vector<std::wstring> afterCtrl, shown;
    bool claimsTab = false, claimsAlt = false, claimsEnter = false;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
        Dialog::ShortcutKeyDialog::ListView& list = *dialog.list;
        // 開く: Ctrl alone changes nothing, then Ctrl+S is taken (and 保存 and 開く are marked).
        openKeyCell(list, 1);
        Ui::Testing::pressKey(Vk::Control, false, true);
        afterCtrl.push_back(Ui::controlText(Ui::focusedControl()));
        claimsTab = Ui::Testing::claimsShortcutKey(Vk::Tab);
        claimsAlt = Ui::Testing::claimsShortcutKey(Vk::F1 + 4, false, false, true);
        claimsEnter = Ui::Testing::claimsShortcutKey(Vk::Return);
        Ui::Testing::pressKey('S', false, true);
        list.endCellEdit();  // as the editor's focus loss does
        shown = keyTexts(list);
        // 再生: Alt+F5, then Tab, then Escape keeps Tab.
        openKeyCell(list, 2);
        Ui::Testing::pressKey(Vk::F1 + 4, false, false, true);
        Ui::Testing::pressKey(Vk::Tab);
        Ui::Testing::pressKey(Vk::Escape);
        list.endCellEdit();  // as the editor's focus loss does
        // 保存: a right release clears it; the marker of 開く goes with it.
        openKeyCell(list, 0);
        const Ui::ControlHandle editor = Ui::focusedControl();
        Ui::Testing::clickControl(editor, -1, -1, true);
        list.endCellEdit();  // as the editor's focus loss does
        shown.push_back(keyTexts(list)[0] + L"|" + keyTexts(list)[1] + L"|" + keyTexts(list)[2]);
        pressOk(handle);
    });
    ::Test::LogCapture log;
    ASSERT_TRUE(dialog.show());
    // The save names the file it writes as it lies on disk, not by its folder variable.
    const std::vector<::Test::LogEntry> verbose = log.ofType("VERBOSE");
    const auto saved = std::find_if(verbose.begin(), verbose.end(), [](const ::Test::LogEntry& entry) {
        return entry.place == "System::IniFile::Save::Save";
    });
    ASSERT_NE(saved, verbose.end());
    EXPECT_EQ(saved->message, "saveFile : " + (dir.path() / "data" / "keyboard.ini").string());
    EXPECT_TRUE(afterCtrl.at(0).empty());
    EXPECT_TRUE(claimsTab);
    EXPECT_TRUE(claimsAlt);
    EXPECT_TRUE(claimsEnter);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Ctrl+S (重複)", L"Ctrl+S (重複)", L"Space", L"|Ctrl+S|Tab"}));
    EXPECT_EQ(codes(), (std::vector<std::uint32_t>{0, kCtrl | 'S', Vk::Tab}));
    EXPECT_EQ(Window::BaseMenu::getItemText(saveItem), L"保存");
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "keyboard.ini");
    // 保存 lost its default to 開く: the table does not write it (the next start gives the same result).
    EXPECT_EQ(ini, "[shortcut.0]\r\nname=" + System::wideToUtf8(L"開く") +
                       "\r\ncode=16467\r\n[shortcut.1]\r\nname=" + System::wideToUtf8(L"再生") + "\r\ncode=9\r\n");
}

// A keyboard.ini that cannot be written: the keys hold for this run and a box names the file, so that the
// user learns they will not come back at the next start.
TEST_F(ShortcutKeyDialogTest, AFileThatCannotBeWrittenIsShownAndTheKeysStayForTheRun) {
    std::filesystem::create_directories(dir.path() / "data" / "keyboard.ini" / "held");
    Ui::Testing::takeMessageBoxes();
    Dialog::ShortcutKeyDialog dialog;
    dialog.title = Dialog::ShortcutKeyDialog::kTitle;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
        openKeyCell(*dialog.list, 2);
        Ui::Testing::pressKey(Vk::F1 + 4);
        dialog.list->endCellEdit();  // as the editor's focus loss does
        pressOk(handle);
    });
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(codes(), (std::vector<std::uint32_t>{kCtrl | 'S', kCtrl | 'O', Vk::F1 + 4}));
    const auto boxes = Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::wstring& text = boxes[0].request.text;
    EXPECT_EQ(text.rfind(L"ショートカットキーの保存に失敗しました\n\n", 0), 0u) << System::wideToUtf8(text);
    EXPECT_NE(text.find(System::utf8ToWide((dir.path() / "data" / "keyboard.ini").string())), std::wstring::npos)
        << System::wideToUtf8(text);
}

// A press and a release on the control with the event loop turning in between, as a real click comes.
void realClick(Ui::ControlHandle control, int x = -1, int y = -1) {
    Ui::Testing::pressMouse(control, x, y);
    Ui::processPendingMessages();
    Ui::Testing::releaseMouse(control, x, y);
    Ui::processPendingMessages();
}

TEST_F(ShortcutKeyDialogTest, TheClickThatEndsACaptureDoesItsOwnWorkOnOkAndOnTheNextRow) {
    constexpr std::uint32_t kF9 = Vk::F1 + 8, kF10 = Vk::F1 + 9;
    Dialog::ShortcutKeyDialog dialog;
    std::vector<std::wstring> shown;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
        Dialog::ShortcutKeyDialog::ListView& list = *dialog.list;
        const auto clickKeyCell = [&](int row) {
            const Ui::Rect cell = Ui::listCellRect(list.control, row, 1);
            realClick(list.control, cell.x + cell.width / 2, cell.y + cell.height / 2);
        };
        // F9 on 開く, then a click on the key cell of 再生: that row captures the key typed next.
        clickKeyCell(1);
        Ui::Testing::pressKey(kF9);
        clickKeyCell(2);
        Ui::processPendingMessages();
        Ui::Testing::pressKey(kF10);
        shown.push_back(Ui::controlText(Ui::focusedControl()));
        // The click on OK ends the capture of 再生 and closes the dialog.
        realClick(buttonTitled(handle, L"OK"));
    });
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(shown, std::vector<std::wstring>{L"F10"});
    EXPECT_EQ(codes(), (std::vector<std::uint32_t>{kCtrl | 'S', kF9, kF10}));
}

// A key the desktop gives no virtual key for (a media key, say) has no name, with or without modifiers held:
// the row is left without a key instead of keeping the one it had, and never gets the modifiers alone.
TEST_F(ShortcutKeyDialogTest, AKeyWithoutAVirtualKeyLeavesTheRowWithoutAKey) {
    constexpr std::uint32_t kMediaPlay = 0xB3;  // reaches the editor as a key Qt does not know
    struct Case {
        bool shift, ctrl, alt;
    };
    for (const Case& c : {Case{false, false, false}, Case{false, true, false}, Case{true, false, true}}) {
        SCOPED_TRACE(std::to_string(c.shift) + std::to_string(c.ctrl) + std::to_string(c.alt));
        shortcuts().shortcuts[1].code = kCtrl | 'O';
        Dialog::ShortcutKeyDialog dialog;
        std::wstring shown = L"unset";
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
            Dialog::ShortcutKeyDialog::ListView& list = *dialog.list;
            const Ui::Rect cell = Ui::listCellRect(list.control, 1, 1);
            realClick(list.control, cell.x + cell.width / 2, cell.y + cell.height / 2);
            Ui::Testing::pressKey(kMediaPlay, c.shift, c.ctrl, c.alt);
            Ui::processPendingMessages();
            shown = Ui::controlText(Ui::focusedControl());
            realClick(buttonTitled(handle, L"OK"));
        });
        ASSERT_TRUE(dialog.show());
        EXPECT_EQ(shown, L"");
        EXPECT_EQ(codes(), (std::vector<std::uint32_t>{kCtrl | 'S', 0, Vk::Space}));
    }
}

TEST_F(ShortcutKeyDialogTest, TheResetsSetTheDefaultsWithoutMarkersAndCancelKeepsEveryKey) {
    Window::ShortcutTable& t = shortcuts();
    t.shortcuts[0].code = kCtrl | 'O';
    t.shortcuts[1].code = kCtrl | 'O';
    t.shortcuts[2].code = 0;
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all);
        Dialog::ShortcutKeyDialog dialog;
        std::vector<std::wstring> before, after;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries)
                if (entry.text == (all ? L"全てのショートカットキーを標準に戻す" : L"ショートカットキーを標準に戻す"))
                    return entry.id;
            return 0;
        });
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle) {
            Dialog::ShortcutKeyDialog::ListView& list = *dialog.list;
            before = keyTexts(list);
            const Ui::Rect cell = Ui::listCellRect(list.control, 0, 0);
            Ui::Testing::clickControl(list.control, cell.x + 4, cell.y + cell.height / 2, true);
            after = keyTexts(list);
        });
        EXPECT_FALSE(dialog.show());
        EXPECT_EQ(before, (std::vector<std::wstring>{L"Ctrl+O (重複)", L"Ctrl+O (重複)", L""}));
        if (all) {
            EXPECT_EQ(after, (std::vector<std::wstring>{L"Ctrl+S", L"Ctrl+O", L"Space"}));
        } else {
            EXPECT_EQ(after, (std::vector<std::wstring>{L"Ctrl+S", L"Ctrl+O (重複)", L""}));
        }
        EXPECT_EQ(codes(), (std::vector<std::uint32_t>{kCtrl | 'O', kCtrl | 'O', 0}));
    }
}

// A row of another class in the dialog's typed list is refused by name, not read as a shortcut row.
TEST_F(ShortcutKeyDialogTest, ARowOfAnotherClassInTheKeyListIsRefused) {
    struct OtherRow : Dialog::DialogItemListViewBase::Item {
        const wchar_t* getText(std::int32_t) override { return L""; }
        void loadEditor(std::int32_t, Dialog::DialogItem&) override {}
        void storeEditor(std::int32_t, Dialog::DialogItem&) override {}
    };
    Dialog::ShortcutKeyDialog dialog;
    auto* list = dialog.addListView<Dialog::ShortcutKeyDialog::ShortcutItem>(600, false, true);
    list->addRow(std::make_unique<Dialog::ShortcutKeyDialog::ShortcutItem>(&shortcuts().shortcuts[0]));
    EXPECT_EQ(list->getItemList().size(), 1u);
    list->addRow(std::make_unique<OtherRow>());
    try {
        list->getItemList();
        ADD_FAILURE() << "the foreign row was read";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "invalid item class.\n\n[Place]\nDialog::DialogItemListView::getItemList()");
    }
}

}  // namespace
