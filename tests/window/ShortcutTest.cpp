// Shortcut keys: registration against the user's assignments, keyboard.ini, key names and running keys.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "edit/undo/UndoService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/Shortcut.h"
#include "window/model/BaseMenu.h"

namespace {

namespace Ui = Platform::Ui;
using Window::Shortcut;
using Window::ShortcutTable;

// The modifier bits lie above the key code, so a full shortcut is one number: Ctrl is 0x4000,
// Shift 0x2000 and Alt 0x1000. Ctrl+S is therefore 0x4000 + 83 = 16467, the form in which
// keyboard.ini holds it.
constexpr std::uint32_t kCtrl = Shortcut::kCtrl;
constexpr std::uint32_t kShift = Shortcut::kShift;
constexpr std::uint32_t kAlt = Shortcut::kAlt;
constexpr std::uint32_t kF2 = Ui::VirtualKey::F1 + 1;

// Each test works on its own temporary directory. The order is to write keyboard.ini if one is
// wanted, then call make(), which builds a table that reads the file, then register commands,
// which settles each command's key from the assignments read. Calling make() again stands for a
// restart of the program.
class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        // The key state outlives a single test, so a modifier left held would change which command
        // the next test runs.
        Ui::Testing::clearKeyState();
        // The table is never handed a path: it finds keyboard.ini through these directory names,
        // so they must be set before make().
        System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()),
                                                 System::utf8ToWide(data().string()));
    }
    void TearDown() override {
        // The table goes first, while the directory names are still set.
        table.reset();
        Ui::Testing::clearKeyState();
        System::FileName::clearVariableList();
    }

    std::filesystem::path data() const { return dir.path() / "data"; }
    void writeIni(const std::string& text) { dir.write("data/keyboard.ini", text); }
    std::string readIni() const { return ::Test::TempDir::read(data() / "keyboard.ini"); }
    // Destroys the current table before building the next, so the new one knows only what
    // keyboard.ini holds. A reference from an earlier call dangles afterwards; copy what is still
    // needed first.
    ShortcutTable& make() {
        table.reset();
        table.emplace();
        return table->t;
    }
    // Sets all three modifiers on every call, so one that is not named is released: hold(0) lets
    // go of everything.
    static void hold(std::uint32_t modifiers) {
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, (modifiers & kCtrl) != 0);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, (modifiers & kShift) != 0);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, (modifiers & kAlt) != 0);
    }

    // The program-wide table, so that the static operations reach it too.
    struct Held {
        // Members are initialized in the order they are declared, so the guard has to stand before
        // the reference taken from it.
        Held() : t(*guard.instance()) {}
        System::Singleton<ShortcutTable> guard;
        ShortcutTable& t;
    };

    ::Test::TempDir dir;
    // Optional, so that a test can write keyboard.ini before the table exists and can replace the
    // table later.
    std::optional<Held> table;
};

TEST_F(ShortcutTest, KeyboardIniIsReadUpToTheFirstMissingOrBadSection) {
    struct Case {
        const char* what;
        std::string ini;
        std::vector<std::pair<std::wstring, std::int32_t>> expected;
    };
    // Sections are read from number 0 upwards, and the first one that is missing or unusable ends
    // the reading, even if good ones follow. In the case with blanks, "16467 " and "\t-2" are read
    // as 16467 and -2, but the code of section 2 is only a blank, so it ends there and "d" is
    // never seen.
    const Case cases[] = {
        {"a gap ends the reading",
         "[shortcut.0]\r\nname=a\r\ncode=1\r\n[shortcut.1]\r\nname=b\r\ncode=2\r\n[shortcut.3]\r\nname=c\r\ncode=3\r\n",
         {{L"a", 1}, {L"b", 2}}},
        {"the first of two equal names counts",
         "[shortcut.0]\r\nname=a\r\ncode=1\r\n[shortcut.1]\r\nname=a\r\ncode=2\r\n",
         {{L"a", 1}}},
        {"a code that is no decimal integer ends the reading",
         "[shortcut.0]\r\nname=a\r\ncode=1\r\n[shortcut.1]\r\nname=b\r\ncode=2x\r\n[shortcut.2]\r\nname=c\r\ncode="
         "3\r\n",
         {{L"a", 1}}},
        {"blanks around a code are no part of it",
         "[shortcut.0]\r\nname=a\r\ncode=16467 \r\n[shortcut.1]\r\nname=b\r\ncode=\t-2\r\n[shortcut.2]\r\nname="
         "c\r\ncode= \r\n[shortcut.3]\r\nname=d\r\ncode=4\r\n",
         {{L"a", 16467}, {L"b", -2}}},
        {"an empty name ends the reading",
         "[shortcut.0]\r\nname=\r\ncode=1\r\n[shortcut.1]\r\nname=b\r\ncode=2\r\n",
         {}},
        {"a missing code ends the reading", "[shortcut.0]\r\nname=a\r\n[shortcut.1]\r\nname=b\r\ncode=2\r\n", {}},
        {"names are UTF-8", "[shortcut.0]\nname=ファイル:保存\ncode=16467\n", {{L"ファイル:保存", 16467}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeIni(c.ini);
        ShortcutTable& t = make();
        // The assignments are an unordered map, so they are copied and sorted to compare them with
        // a list in fixed order.
        std::vector<std::pair<std::wstring, std::int32_t>> read(t.assignments.begin(), t.assignments.end());
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, c.expected);
    }
    // A file that does not exist gives an empty table, not a failure.
    std::filesystem::remove(data() / "keyboard.ini");
    EXPECT_TRUE(make().assignments.empty());
}

TEST_F(ShortcutTest, RegistrationGivesDefaultsUnlessTakenAndUserAssignmentsWin) {
    // "b" is assigned Ctrl+S by the user, "c" is assigned no key.
    writeIni("[shortcut.0]\r\nname=b\r\ncode=16467\r\n[shortcut.1]\r\nname=c\r\ncode=0\r\n");
    // The assignments must be in the table before the first command registers, because
    // registration looks at them as well as at the commands already there.
    ShortcutTable& t = make();
    const auto noop = [] {};
    // "b" has not registered yet, but the user's assignment already reserves Ctrl+S for it (16467
    // = 0x4000 + 83), so "a" ends up with no key.
    t.registerCommand(L"a", kCtrl | 'S', noop, nullptr, 0);
    t.registerCommand(L"b", kF2, noop, nullptr, 0);
    // An assigned code of 0 is a decision for no key, not a missing entry, so the default C is not
    // given.
    t.registerCommand(L"c", 'C', noop, nullptr, 0);
    t.registerCommand(L"d", kF2, noop, nullptr, 0);  // F2 is free again: b does not hold it
    t.registerCommand(L"e", kF2, noop, nullptr, 0);  // now it is taken
    t.registerCommand(L"e", 'E', noop, nullptr, 0);  // names are not unique
    std::vector<std::pair<std::wstring, std::uint32_t>> codes;
    // The list keeps the order of registration, and both commands named "e" have an entry of their
    // own.
    for (const Shortcut& s : t.shortcuts) codes.emplace_back(s.name, s.code);
    EXPECT_EQ(codes, (std::vector<std::pair<std::wstring, std::uint32_t>>{
                         {L"a", 0}, {L"b", kCtrl | 'S'}, {L"c", 0}, {L"d", kF2}, {L"e", 0}, {L"e", 'E'}}));
    // Only the commands that differ from their default are written; "a" and "e", which lost their key to
    // another command's claim, are not (the next start gives them the same result).
    ASSERT_TRUE(t.saveKeyboardIni());
    // "b" has Ctrl+S where its default is F2, and "c" has 0 where its default is C. "d" is at its
    // default, so it needs no section.
    EXPECT_EQ(readIni(), "[shortcut.0]\r\nname=b\r\ncode=16467\r\n[shortcut.1]\r\nname=c\r\ncode=0\r\n");
}

// Keys set as the key dialog sets them come back after a restart, also where two commands share a default
// key and the user moved it from the first to the second.
TEST_F(ShortcutTest, SavedKeysComeBackWhenTheCommandsRegisterAgain) {
    constexpr std::uint32_t kAdd = Ui::VirtualKey::Add;
    struct Case {
        const char* what;
        std::vector<std::uint32_t> defaults;
        std::vector<std::uint32_t> codes;  // as the user left them
        std::string ini;
    };
    // In the first case c0 is written with 0: at the restart it then leaves Add free, and c1 gets
    // it as its default. In the second nothing is written, since c0 registers first and takes Add
    // again, which leaves c1 at 0. With neither holding the key both need a section, as c1 would
    // otherwise pick up the Add that c0 gave up.
    const Case cases[] = {
        {"the shared key moved to the second command",
         {kAdd, kAdd},
         {0, kAdd},
         "[shortcut.0]\r\nname=c0\r\ncode=0\r\n"},
        {"the shared key kept by the first command", {kAdd, kAdd}, {kAdd, 0}, ""},
        {"the shared key given to neither",
         {kAdd, kAdd},
         {0, 0},
         "[shortcut.0]\r\nname=c0\r\ncode=0\r\n[shortcut.1]\r\nname=c1\r\ncode=0\r\n"},
        {"the first command's key taken by the second",
         {kCtrl | 'S', kF2},
         {0, kCtrl | 'S'},
         "[shortcut.0]\r\nname=c1\r\ncode=16467\r\n"},
        {"the second command's key taken by the first",
         {kF2, kCtrl | 'S'},
         {kCtrl | 'S', 0},
         "[shortcut.0]\r\nname=c0\r\ncode=16467\r\n"},
    };
    // The names come from the index, and both runs register in the same order. This matters
    // because a shared default goes to the command that registers first.
    const auto registerAll = [](ShortcutTable& t, const std::vector<std::uint32_t>& defaults) {
        for (std::size_t i = 0; i < defaults.size(); ++i)
            t.registerCommand(
                L"c" + std::to_wstring(i), defaults[i], [] {}, nullptr, 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the first table of a case would start from the keys saved by the case
        // before.
        std::filesystem::remove(data() / "keyboard.ini");
        ShortcutTable& t = make();
        registerAll(t, c.defaults);
        // The codes are set directly, past the rules of registration. Index i fits because the
        // shortcuts stand in registration order.
        for (std::size_t i = 0; i < c.codes.size(); ++i) t.shortcuts[i].code = c.codes[i];
        ASSERT_TRUE(t.saveKeyboardIni());
        EXPECT_EQ(readIni(), c.ini);
        // From here on "t" refers to a destroyed table; only "again" may be used.
        ShortcutTable& again = make();
        registerAll(again, c.defaults);
        std::vector<std::uint32_t> codes;
        for (const Shortcut& s : again.shortcuts) codes.push_back(s.code);
        EXPECT_EQ(codes, c.codes);
    }
}

// A command name from a plug-in may hold line breaks; written as it is, it would split its section and
// end the reading for every key after it.
TEST_F(ShortcutTest, ANameThatCannotStandOnOneLineIsNotWritten) {
    // Both commands have no default key and get one below, so both would be due for writing; only
    // the line break in the first name keeps it out.
    ShortcutTable& t = make();
    t.registerCommand(
        L"編集:p\n[shortcut.9]", 0, [] {}, nullptr, 0);
    t.registerCommand(
        L"編集:q", 0, [] {}, nullptr, 0);
    t.shortcuts[0].code = kF2;
    t.shortcuts[1].code = kCtrl | 'Q';
    ASSERT_TRUE(t.saveKeyboardIni());
    // The numbering counts the sections written, not the commands: the second command becomes
    // section 0. Had it kept number 1, the gap at 0 would end the reading at once. Its code is
    // 0x4000 + 81 = 16465.
    EXPECT_EQ(readIni(), "[shortcut.0]\r\nname=" + System::wideToUtf8(L"編集:q") + "\r\ncode=16465\r\n");
    EXPECT_EQ(make().assignments, (std::unordered_map<std::wstring, std::int32_t>{{L"編集:q", kCtrl | 'Q'}}));
}

TEST_F(ShortcutTest, KeyboardIniRoundTripAndAFailedSaveIsReported) {
    ShortcutTable& t = make();
    t.registerCommand(
        L"編集:元に戻す", kCtrl | 'Z', [] {}, nullptr, 0);
    t.registerCommand(
        L"表示:再生", Ui::VirtualKey::Space, [] {}, nullptr, 0);
    t.registerCommand(
        L"plain", 0, [] {}, nullptr, 0);
    ASSERT_TRUE(t.saveKeyboardIni());
    EXPECT_EQ(readIni(), "");  // everything at its default: an empty file

    // Two of the three commands now differ from their defaults; undo keeps Ctrl+Z and so does not
    // appear in the assignments read back.
    t.shortcuts[1].code = kShift | Ui::VirtualKey::Space;
    t.shortcuts[2].code = kAlt | 'P';
    ASSERT_TRUE(t.saveKeyboardIni());
    const std::vector<Shortcut> saved = t.shortcuts;  // the table goes with the next make()
    ShortcutTable& again = make();
    EXPECT_EQ(again.assignments, (std::unordered_map<std::wstring, std::int32_t>{
                                     {L"表示:再生", kShift | Ui::VirtualKey::Space}, {L"plain", kAlt | 'P'}}));

    // A target that cannot be replaced: false and an ERROR line; what was there stays.
    std::filesystem::create_directories(dir.path() / "blocked" / "keyboard.ini" / "inside");
    // The new table has no commands registered, so the copies are put back to give the save
    // something to write.
    again.shortcuts = saved;
    // The save goes to the table's path member, so changing it redirects this table only.
    again.path = System::utf8ToWide((dir.path() / "blocked" / "keyboard.ini").string());
    ::Test::LogCapture log;
    EXPECT_FALSE(again.saveKeyboardIni());
    EXPECT_GE(log.count("ERROR"), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "blocked" / "keyboard.ini" / "inside"));
}

// A code the file holds is written back as it was read, so that a saved table reads again whole: a
// negative one is no key, but written as an unsigned number it would end the reading.
TEST_F(ShortcutTest, ACodeReadFromTheFileIsSavedAsItWasRead) {
    // As an unsigned 32-bit number -1 would be written as 4294967295, which does not fit the
    // signed code. Section 1 would then be lost too, so "b" with 66 shows that the reading got
    // past "a".
    writeIni("[shortcut.0]\r\nname=a\r\ncode=-1\r\n[shortcut.1]\r\nname=b\r\ncode=66\r\n");
    ShortcutTable& t = make();
    t.registerCommand(
        L"a", 0, [] {}, nullptr, 0);
    t.registerCommand(
        L"b", 0, [] {}, nullptr, 0);
    ASSERT_TRUE(t.saveKeyboardIni());
    EXPECT_EQ(make().assignments, (std::unordered_map<std::wstring, std::int32_t>{{L"a", -1}, {L"b", 66}}));
}

TEST_F(ShortcutTest, CodeNamesPutTheModifiersBeforeTheKeyName) {
    struct Case {
        std::uint32_t code;
        std::wstring name;
        bool warns;
    };
    // 0x6053 is 0x4000 + 0x2000 + 0x53, that is Ctrl, Shift and S. Code 0 means no key and gives
    // an empty name silently, while a key without a name, such as 200, gives an empty name and a
    // warning. With Ctrl added the result is still empty, not "Ctrl+" alone.
    const Case cases[] = {
        {0x6053, L"Ctrl+Shift+S", false},
        {0x1000 + 112, L"Alt+F1", false},
        {kCtrl | kShift | kAlt | Ui::VirtualKey::Delete, L"Ctrl+Shift+Alt+Delete", false},
        {Ui::VirtualKey::Numpad0 + 7, L"7 (NumPad)", false},
        {Ui::VirtualKey::Divide, L"/ (NumPad)", false},
        {Ui::VirtualKey::Left, L"←", false},
        {Ui::VirtualKey::Next, L"PageDown", false},
        {Ui::VirtualKey::F1 + 11, L"F12", false},
        {200, L"", true},
        {kCtrl | 200, L"", true},
        {0, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ::Test::LogCapture log;
        EXPECT_EQ(Shortcut::getCodeName(c.code), c.name);
        const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
        // An ASSERT leaves the test when it fails, so the first warning is known to exist where it
        // is read below.
        ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(warnings[0].place, "Window::Shortcut::getCodeName");
            // The message holds the whole code with its modifiers, in eight hex digits: 200 gives
            // 000000c8 and Ctrl with 200 gives 000040c8.
            char expected[64];
            std::snprintf(expected, sizeof expected, "invalid shortcut key code. %08x", c.code);
            EXPECT_EQ(warnings[0].message, expected);
        }
    }
}

TEST_F(ShortcutTest, KeysFallBackFromCtrlAndShiftButNotFromAlt) {
    ShortcutTable& t = make();
    std::vector<std::wstring> ran;
    // The name is captured by value because the parameter is gone by the time the command runs;
    // the list is captured by reference so that all commands report to the same one.
    const auto command = [&](const wchar_t* name) { return [&ran, name] { ran.push_back(name); }; };
    t.registerCommand(L"space", Ui::VirtualKey::Space, command(L"space"), nullptr, 0);
    t.registerCommand(L"alt+x", kAlt | 'X', command(L"alt+x"), nullptr, 0);
    t.registerCommand(L"ctrl+space", kCtrl | Ui::VirtualKey::Space, command(L"ctrl+space"), nullptr, 0);
    struct Case {
        std::uint32_t modifiers;
        std::uint32_t key;
        const wchar_t* expected;  // null: not handled
    };
    // Without an exact match Ctrl and Shift are dropped together: Ctrl+Shift+Space runs "space",
    // not "ctrl+space". Alt is kept, so Ctrl+Alt+X finds "alt+x", while Alt+Space finds nothing.
    const Case cases[] = {
        {0, Ui::VirtualKey::Space, L"space"},
        {kShift, Ui::VirtualKey::Space, L"space"},
        {kCtrl | kShift, Ui::VirtualKey::Space, L"space"},
        {kCtrl, Ui::VirtualKey::Space, L"ctrl+space"},
        {kAlt, Ui::VirtualKey::Space, nullptr},
        {kCtrl | kAlt, 'X', L"alt+x"},
        {0, 'X', nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifiers | c.key);
        ran.clear();
        // Only the bare key is passed to processKeyDown; the modifiers are taken from the key
        // state set here.
        hold(c.modifiers);
        EXPECT_EQ(Shortcut::processKeyDown(c.key), c.expected != nullptr);
        EXPECT_EQ(ran, c.expected ? std::vector<std::wstring>{c.expected} : std::vector<std::wstring>{});
    }
    // getCommandId knows no fallback and names the command by its default key, also when reassigned.
    t.shortcuts[0].code = kF2;
    hold(0);
    // F2 now runs the first command, but the answer is its default, Space. Space itself belongs to
    // no command any more and gives 0.
    EXPECT_EQ(Shortcut::getCommandId(kF2), Ui::VirtualKey::Space);
    EXPECT_EQ(Shortcut::getCommandId(Ui::VirtualKey::Space), 0u);
    hold(kCtrl);
    EXPECT_EQ(Shortcut::getCommandId(Ui::VirtualKey::Space), kCtrl | Ui::VirtualKey::Space);
}

TEST_F(ShortcutTest, NoCommandRunsWhileAnUndoGroupIsOpen) {
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    ShortcutTable& t = make();
    int runs = 0;
    t.registerCommand(
        L"split", 'S', [&] { ++runs; }, nullptr, 0);
    undo.instance()->beginGroup();
    // False means that the key is not taken, as if no command had it.
    EXPECT_FALSE(t.processKeyDown('S'));
    EXPECT_EQ(runs, 0);
    // The group is closed by setting its state directly, so the same key on the same table now
    // runs the command.
    undo.instance()->groupOpen = 0;
    EXPECT_TRUE(t.processKeyDown('S'));
    EXPECT_EQ(runs, 1);
}

TEST_F(ShortcutTest, MenuShortcutsShowTheirKeyAndRunTheMenuBarsCommand) {
    // 16463 is 0x4000 + 79, Ctrl+O, and replaces the default Ctrl+Shift+O of the open command
    // below.
    writeIni("[shortcut.0]\r\nname=ファイル:開く\r\ncode=16463\r\n");
    ShortcutTable& t = make();
    Window::RootMenu bar;
    Window::BaseMenu file(bar, L"ファイル");
    int saved = 0, opened = 0;
    const Window::BaseMenu::Item save = file.insertItem(L"保存", [&] { ++saved; });
    const Window::BaseMenu::Item open = file.insertItem(L"開く", [&] { ++opened; });
    // Menu commands register an empty function and name their item by menu and id instead; the key
    // then runs the item's own callback through the menu bar. The item must exist before this
    // call, which also adds the key to its text.
    t.registerCommand(L"ファイル:保存", kCtrl | 'S', {}, save.menu, save.id);
    t.registerCommand(L"ファイル:開く", kCtrl | 'O' | kShift, {}, open.menu, open.id);
    // The tab separates the item's label from its key.
    EXPECT_EQ(Window::BaseMenu::getItemText(save), L"保存\tCtrl+S");
    EXPECT_EQ(Window::BaseMenu::getItemText(open), L"開く\tCtrl+O");

    hold(kCtrl);
    EXPECT_TRUE(t.processKeyDown('S'));  // without a menu bar nothing runs, but the key is taken
    EXPECT_EQ(saved, 0);
    t.menuBar = &bar;
    EXPECT_TRUE(t.processKeyDown('S'));
    EXPECT_TRUE(t.processKeyDown('O'));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(opened, 1);

    // A language switch removes the menu items' shortcuts and keeps the function commands in order.
    t.registerCommand(
        L"x", 'X', [] {}, nullptr, 0);
    t.registerCommand(
        L"y", 'Y', [] {}, nullptr, 0);
    // The menu pointer tells the two kinds apart: commands registered with a function have a null
    // one and stay.
    t.removeIf([](const Shortcut& s) { return s.menu != nullptr; });
    ASSERT_EQ(t.shortcuts.size(), 2u);
    EXPECT_EQ(t.shortcuts[0].name, L"x");
    EXPECT_EQ(t.shortcuts[1].name, L"y");
}

}  // namespace
