#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "SettingProgramFixture.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/SettingDialogs.h"
#include "effect/EffectService.h"
#include "effect/PaletteManager.h"
#include "support/LogCapture.h"
#include "system/Color.h"
#include "system/Utf8.h"
#include "window/model/PopupMenu.h"

namespace {

using SettingTest::SettingProgram;
using ColorPaletteTest = SettingProgram;
using Platform::Ui::MessageBoxResult;

// The name dialog's answers in order: what it was shown, and what it answers.
struct ScriptedNames {
    struct Answer {
        std::wstring name, label;
        bool ok = true;
    };
    std::deque<Answer> answers;
    std::vector<std::pair<std::wstring, std::wstring>> shown;

    void install() {
        Component::SettingDialogs::instance().nameLabel =
            [this](const std::wstring&, std::wstring& name, std::wstring& label, const std::vector<std::wstring>&) {
                shown.emplace_back(name, label);
                if (answers.empty()) return false;
                const Answer a = answers.front();
                answers.pop_front();
                if (!a.ok) return false;
                name = a.name, label = a.label;
                return true;
            };
    }
};

// The INFO lines of the palette commands, as "place: message".
std::vector<std::string> paletteLog(const ::Test::LogCapture& log) {
    std::vector<std::string> lines;
    for (const ::Test::LogEntry& entry : log.ofType("INFO"))
        if (entry.place.rfind("Component::EffectColorPaletteControl::", 0) == 0)
            lines.push_back(entry.place.substr(entry.place.rfind(':') + 1) + ": " + entry.message);
    return lines;
}

bool paletteFileExists(const std::wstring& key) {
    return std::filesystem::exists(System::wideToUtf8(Effect::PaletteManager::getPaletteFilePath(key)));
}

TEST_F(ColorPaletteTest, CreateAsksOnceForATakenNameAndRenameAcceptsACaseOnlyChange) {
    run([&] {
        auto& window = *System::Singleton<Component::EffectColorSettingComponent>::instance();
        Component::EffectColorPaletteControl& palette = window.palette;
        ScriptedNames names;
        names.install();

        const ::Test::LogCapture log;
        names.answers.push_back({L"b", L"a"});
        palette.createPalette();
        EXPECT_TRUE(paletteFileExists(L"a.b"));
        EXPECT_EQ(palette.currentKey(), L"a.b");
        EXPECT_EQ(std::wstring(window.selectPalette), L"a.b");
        Platform::Ui::Testing::takeMessageBoxes();

        // The name is taken: one question; refused, the dialog comes back with the typed values.
        Platform::Ui::Testing::scriptMessageBoxAnswer(MessageBoxResult::Cancel);
        names.shown.clear();
        names.answers.push_back({L"b", L"a"});
        names.answers.push_back({L"", L"", false});
        palette.createPalette();
        const auto asked = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].request.text, L"同名のパレットが存在しています\n上書きしますか？");
        EXPECT_EQ(asked[0].request.icon, Platform::Ui::MessageBoxIcon::Warning);
        EXPECT_EQ(asked[0].request.buttons, Platform::Ui::MessageBoxButtons::OkCancel);
        ASSERT_EQ(names.shown.size(), 2u);
        EXPECT_EQ(names.shown[1], (std::pair<std::wstring, std::wstring>{L"b", L"a"}));
        // Only what was made is logged: the refused replace created nothing.
        EXPECT_EQ(paletteLog(log), (std::vector<std::string>{"createPalette: create palette : a.b"}));

        // A rename in another case only: no question.
        names.shown.clear();
        names.answers.push_back({L"B", L"a"});
        palette.renamePalette();
        EXPECT_TRUE(Platform::Ui::Testing::takeMessageBoxes().empty());
        ASSERT_EQ(names.shown.size(), 1u);
        EXPECT_EQ(names.shown[0], (std::pair<std::wstring, std::wstring>{L"b", L"a"}));
        EXPECT_EQ(palette.currentKey(), L"a.B");
        EXPECT_TRUE(paletteFileExists(L"a.B"));
        EXPECT_EQ(paletteLog(log).back(), "renamePalette: rename palette : a.B");
        // The same name again: accepted without a question, and logged.
        const std::size_t logged = paletteLog(log).size();
        names.answers.push_back({L"B", L"a"});
        palette.renamePalette();
        EXPECT_TRUE(Platform::Ui::Testing::takeMessageBoxes().empty());
        EXPECT_EQ(palette.currentKey(), L"a.B");
        EXPECT_TRUE(paletteFileExists(L"a.B"));
        ASSERT_EQ(paletteLog(log).size(), logged + 1);
        EXPECT_EQ(paletteLog(log).back(), "renamePalette: rename palette : a.B");

        // A key of more than two parts is shown whole as the name; one of one part has no label.
        for (const wchar_t* key : {L"x.y.z", L"plain"}) {
            names.answers.push_back({key, L""});
            palette.createPalette();
            ASSERT_EQ(palette.currentKey(), key);
            names.shown.clear();
            names.answers.push_back({L"", L"", false});
            palette.renamePalette();
            ASSERT_EQ(names.shown.size(), 1u);
            EXPECT_EQ(names.shown[0], (std::pair<std::wstring, std::wstring>{key, L""}));
        }

        // A stale choice falls back to the first palette and is corrected.
        palette.setCurrentPalette(L"no such palette");
        EXPECT_FALSE(palette.currentKey().empty());
        EXPECT_EQ(std::wstring(window.selectPalette), palette.currentKey());
        Component::SettingDialogs::instance().nameLabel = nullptr;
    });
}

// Once a name is accepted the manager reads the palettes again even when the file could not be written or
// moved; the grid then shows a palette of the new list, not the one the manager let go (whose cells would
// be saved behind the manager's back and never become preset colours).
TEST_F(ColorPaletteTest, AFailedCreateOrRenameLeavesTheGridOnAPaletteTheManagerHolds) {
    run([&] {
        auto& window = *System::Singleton<Component::EffectColorSettingComponent>::instance();
        Component::EffectColorPaletteControl& palette = window.palette;
        Effect::PaletteManager& manager = Effect::EffectService::instance()->palettes;
        ScriptedNames names;
        names.install();
        names.answers.push_back({L"b", L"a"});
        palette.createPalette();
        ASSERT_EQ(palette.currentKey(), L"a.b");
        Platform::Ui::Testing::takeMessageBoxes();

        // A rename whose file has gone: the move fails and is reported, and a.b is no palette any more.
        std::filesystem::remove(System::wideToUtf8(Effect::PaletteManager::getPaletteFilePath(L"a.b")));
        names.shown.clear();
        names.answers.push_back({L"c", L""});
        names.answers.push_back({L"", L"", false});
        palette.renamePalette();
        const auto moveFailed = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(moveFailed.size(), 1u);
        EXPECT_NE(moveFailed[0].request.text.find(L"MoveFileEx"), std::wstring::npos);
        EXPECT_EQ(names.shown.size(), 1u) << "the dialog is not shown again after the manager acted";
        EXPECT_EQ(manager.findPalette(L"a.b"), nullptr);
        ASSERT_NE(palette.palette, nullptr);
        EXPECT_EQ(manager.findPalette(palette.currentKey()), palette.palette);
        EXPECT_EQ(std::wstring(window.selectPalette), palette.currentKey());

        // A create whose file cannot be written (a folder stands in its place): confirmed, then the save fails.
        std::filesystem::create_directory(System::wideToUtf8(Effect::PaletteManager::getPaletteFilePath(L"d")));
        Platform::Ui::Testing::scriptMessageBoxAnswer(MessageBoxResult::Ok);
        names.shown.clear();
        names.answers.push_back({L"d", L""});
        names.answers.push_back({L"", L"", false});
        palette.createPalette();
        Platform::Ui::Testing::takeMessageBoxes();
        EXPECT_EQ(names.shown.size(), 1u);
        EXPECT_EQ(manager.findPalette(L"d"), nullptr);
        ASSERT_NE(palette.palette, nullptr);
        EXPECT_EQ(manager.findPalette(palette.currentKey()), palette.palette);
        Component::SettingDialogs::instance().nameLabel = nullptr;
    });
}

// A menu entry as the test reads it: its text, its marks and, for a sub-menu, its entries.
std::wstring describe(const Window::MenuModel& model) {
    std::wstring text;
    for (const Window::MenuEntry& entry : model.entries) {
        if (!text.empty()) text += L" ";
        if (entry.type == Window::MenuEntry::Type::kSeparator) {
            text += L"|";
            continue;
        }
        text += entry.text;
        if (entry.radioCheck) text += L"(o)";
        if (entry.checked) text += L"*";
        if (entry.subMenu) text += L"[" + describe(*entry.subMenu) + L"]";
    }
    return text;
}

TEST_F(ColorPaletteTest, ThePaletteMenuNestsLabelsBeforeThePlainPalettesAndMarksTheCurrentAndItsGroup) {
    run([&] {
        auto& window = *System::Singleton<Component::EffectColorSettingComponent>::instance();
        Component::EffectColorPaletteControl& palette = window.palette;
        ScriptedNames names;
        names.install();
        // Palettes made through the window: three plain ones and one labelled a.
        for (const auto& [name, label] : {std::pair{L"plain", L""}, {L"b", L"a"}, {L"other", L""}, {L"R&D", L""}}) {
            names.answers.push_back({name, label});
            palette.createPalette();
        }
        Component::SettingDialogs::instance().nameLabel = nullptr;
        const auto menuFor = [&](const wchar_t* key) {
            palette.setCurrentPalette(key);
            std::wstring shown;
            Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                shown = describe(menu.model());
                return 0;
            });
            palette.selectPalette();
            Window::PopupMenu::setTracker({});
            return shown;
        };
        const std::wstring labelled = menuFor(L"a.b");
        // The group of the current palette sits in the root: it is marked as well; the label's sub-menu
        // comes before the palettes without a label.
        EXPECT_EQ(labelled.rfind(L"a(o)*[b(o)*] ", 0), 0u) << labelled;
        EXPECT_NE(labelled.find(L" other(o) "), std::wstring::npos) << labelled;
        EXPECT_NE(labelled.find(L" plain(o) "), std::wstring::npos) << labelled;
        // A name the user gave shows as typed: its "&" is doubled so that it marks no mnemonic.
        EXPECT_NE(labelled.find(L" R&&D(o) "), std::wstring::npos) << labelled;
        EXPECT_NE(labelled.find(L"| 新しいパレットを作成 パレット名を変更"), std::wstring::npos) << labelled;
        // A plain current palette marks its item only.
        const std::wstring plain = menuFor(L"plain");
        EXPECT_EQ(plain.rfind(L"a[b(o)] ", 0), 0u) << plain;
        EXPECT_NE(plain.find(L" plain(o)* "), std::wstring::npos) << plain;
    });
}

TEST_F(ColorPaletteTest, ACellClickTakesItsColourAndPasteBeforeCopyStoresBlack) {
    run([&] {
        auto& window = *System::Singleton<Component::EffectColorSettingComponent>::instance();
        Component::EffectColorPaletteControl& palette = window.palette;
        ASSERT_TRUE(palette.palette);
        const auto& cell = palette.palette->colors[9].color;
        palette.takeCell(9);
        EXPECT_EQ(window.currentColor[0], cell[0]);
        EXPECT_EQ(window.currentColor[1], cell[1]);
        EXPECT_EQ(window.currentColor[2], cell[2]);
        EXPECT_EQ(window.clipboardColor, (Component::ColorValue{0, 0, 0, 1}));
        // The hover information: the preset name of a named cell, the palette, the bytes.
        const System::Color::Bytes b = System::Color::toBytes(cell[0], cell[1], cell[2]);
        const std::wstring bytes = L"\nR : " + std::to_wstring(b.red) + L"\nG : " + std::to_wstring(b.green) +
                                   L"\nB : " + std::to_wstring(b.blue);
        EXPECT_EQ(palette.cellTooltip(9), L"パレット : " + palette.currentKey() + bytes);
        const std::wstring& named = palette.palette->colors[8].name;
        ASSERT_FALSE(named.empty());  // the base colours carry names
        EXPECT_EQ(palette.cellTooltip(8).rfind(L"プリセット名 : " + named + L"\n", 0), 0u);
        EXPECT_TRUE(palette.cellTooltip(-1).empty());
    });
}

}  // namespace
