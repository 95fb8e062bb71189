// The name and label questions, the alias, grid, effect preset and list view dialogs, answered by scripts:
// values in, OK, values out; Cancel changes nothing.

#include <optional>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "menu/DialogHelpers.h"
#include "menu/dialog/AliasDialog.h"
#include "menu/dialog/EffectPresetDialog.h"
#include "menu/dialog/GridDialog.h"
#include "menu/dialog/InputNameLabelDialog.h"
#include "menu/dialog/ListViewDialog.h"
#include "platform/ui/ToolTipWindow.h"
#include "system/EventService.h"
#include "system/InstallFolder.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"
#include "window/dialog/OutputSettingDialogs.h"

namespace {

using namespace DialogTest;
using Kind = Ui::ControlKind;

using ProjectDialogs = Fixture;

TEST_F(ProjectDialogs, NameAndLabelQuestionsWriteBackOnlyOnOkAndKeepARefusalOpen) {
    struct Case {
        const char* name;
        bool folder;
        std::wstring typedName;
        std::wstring typedLabel;
        bool ok;  // false: Cancel after the refusal
        std::wstring expectedName;
        std::wstring expectedLabel;
    };
    // In the last case a valid name and label are typed and then cancelled, so the caller's own
    // strings must come back unchanged.
    const std::vector<Case> cases{
        {"palette, empty label", false, L"赤系", L"", true, L"赤系", L""},
        {"palette, label", false, L"赤系", L"暖色", true, L"赤系", L"暖色"},
        {"folder label of two levels", true, L"星", L"素材\\背景", true, L"星", L"素材\\背景"},
        {"cancel keeps the caller's", true, L"月", L"x", false, L"元", L"元ラベル"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring name = L"元";
        std::wstring label = L"元ラベル";
        std::vector<std::wstring> captions, offered;
        bool refusalKeptOpen = false;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            // The contents are collected while the dialog is open and checked after input() has
            // returned, when the expected captions for the kind of dialog are at hand.
            captions = labelTexts(dialog);
            const Ui::ControlHandle edit = childrenOf(dialog, Kind::Edit).at(0);
            const Ui::ControlHandle combo = childrenOf(dialog, Kind::ComboBox).at(0);
            offered = Ui::comboItems(combo);
            // An empty name first: refused, the dialog stays.
            Ui::setControlText(edit, L"");
            // The empty name is refused in both dialogs, and the same open dialog then takes the
            // real values. This covers recovery from a refusal as well as the refusal itself.
            pressOk(dialog);
            refusalKeptOpen = Ui::isControlVisible(dialog);
            Ui::setControlText(edit, c.typedName);
            Ui::setControlText(combo, c.typedLabel);
            if (c.ok) {
                pressOk(dialog);
            } else {
                Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            }
        });
        bool answer = false;
        // The folder dialog is told the caption of its name field, while the palette dialog takes
        // no caption and shows its own. Apart from that the two calls match, so the script above
        // serves both.
        if (c.folder) {
            Dialog::InputNameLabelFolderDialog dialog;
            dialog.title = L"プリセット";
            answer = dialog.input(L"プリセット名", name, label, {L"素材", L"素材\\背景"});
            EXPECT_EQ(captions, (std::vector<std::wstring>{L"プリセット名", L"ラベル"}));
        } else {
            Dialog::InputNameLabelDialog dialog;
            dialog.title = L"パレット";
            answer = dialog.input(name, label, {L"素材", L"素材\\背景"});
            EXPECT_EQ(captions, (std::vector<std::wstring>{L"パレット名", L"ラベル"}));
        }
        EXPECT_EQ(answer, c.ok);
        EXPECT_TRUE(refusalKeptOpen);
        EXPECT_EQ(offered, (std::vector<std::wstring>{L"素材", L"素材\\背景"}));
        EXPECT_EQ(name, c.expectedName);
        EXPECT_EQ(label, c.expectedLabel);
    }
}

TEST_F(ProjectDialogs, ARefusedNameOrLabelKeepsTheDialogOpenUnderItsOwnTipAndTheCallersValues) {
    // What is typed, in which dialog, and the tip a refusal shows under the field (none: accepted).
    struct Case {
        std::wstring name;
        std::wstring label;
        bool folder;
        std::wstring refusal;
    };
    const std::wstring badCharacters = L"使用できない文字が含まれています";
    const std::wstring badFormat = L"フォーマットが正しくありません";
    // In a folder label a backslash separates levels, so a leading, trailing or doubled one leaves
    // an empty level and is a format error. In a palette label the same backslash is a forbidden
    // character. The last case shows that a name may not contain it in the folder dialog either.
    const std::vector<Case> cases{
        {L"名", L"a\\b", true, L""},           {L"名", L"\\a", true, badFormat},
        {L"名", L"a\\", true, badFormat},      {L"名", L"a\\\\b", true, badFormat},
        {L"名", L"a/b", true, badCharacters},  {L"名", L"a\\b", false, badCharacters},
        {L"名", L"a.b", false, badCharacters}, {L"", L"", false, L"必須項目です"},
        {L"a.b", L"", false, badCharacters},   {L"a\\b", L"", true, badCharacters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " " << testing::PrintToString(c.name) << " "
                                        << testing::PrintToString(c.label));
        bool stayed = false;
        std::wstring tip;
        // Clears a balloon left by the previous case, which would otherwise be read as this case's
        // tip.
        Window::ToolTips::hide();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            Ui::setControlText(childrenOf(dialog, Kind::Edit).at(0), c.name);
            Ui::setControlText(childrenOf(dialog, Kind::ComboBox).at(0), c.label);
            // After a refusal the script ends with the dialog still open and presses nothing more;
            // input() must then return false with the caller's strings untouched.
            pressOk(dialog);
            stayed = Ui::isControlVisible(dialog);
            // The tip stays empty unless a balloon is showing, so text from an earlier one is not
            // picked up.
            if (Window::ToolTips::isVisible()) tip = Window::ToolTips::text();
        });
        std::wstring name = L"元", label = L"元ラベル";
        bool answer = false;
        if (c.folder) {
            Dialog::InputNameLabelFolderDialog dialog;
            answer = dialog.input(L"エイリアス名", name, label, {});
        } else {
            Dialog::InputNameLabelDialog dialog;
            answer = dialog.input(name, label, {});
        }
        // An empty refusal marks an accepted case, and the expected answer, visibility, name and
        // label all follow from this one flag.
        const bool accepted = c.refusal.empty();
        EXPECT_EQ(answer, accepted);
        EXPECT_EQ(stayed, !accepted);
        // The heading leads the tip; a character refusal lists the characters after it.
        EXPECT_EQ(tip.substr(0, c.refusal.size()), c.refusal);
        EXPECT_EQ(name, accepted ? c.name : L"元");
        EXPECT_EQ(label, accepted ? c.label : L"元ラベル");
    }
}

// Typed as the user does: the dialog opens on the name, Tab reaches the label combo, the keys land in the
// combo's own edit field and OK submits. A refused label keeps the dialog open with its balloon under the
// combo; the label typed anew is the one written back.
TEST_F(ProjectDialogs, NameAndLabelTypedWithTheKeyboardAreCheckedAndWrittenBack) {
    struct Case {
        const char* name;
        bool folder;
        std::wstring badLabel;
        std::wstring refusal;
        std::wstring goodLabel;
    };
    const Case cases[] = {
        {"palette label with a full stop", false, L"暖.色", L"使用できない文字が含まれています", L"暖色"},
        {"folder label with a double backslash", true, L"素材\\\\背景", L"フォーマットが正しくありません",
         L"素材\\背景"},
        {"folder label with a slash", true, L"素材/背景", L"使用できない文字が含まれています", L"素材\\背景"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window::ToolTips::hide();
        std::wstring name = L"元";
        // The label starts empty so that the keys typed into the combo make up the whole label
        // without selecting anything first.
        std::wstring label;
        bool focusOnName = false, focusOnCombo = false, refusedOpen = false, tipBelowCombo = false;
        std::wstring tip;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const Ui::ControlHandle edit = childrenOf(dialog, Kind::Edit).at(0);
            const Ui::ControlHandle combo = childrenOf(dialog, Kind::ComboBox).at(0);
            focusOnName = Ui::focusedControl() == edit;
            // Ctrl+A selects the caller's name, so the typed text replaces it. Without this the
            // old character could remain in the result.
            Ui::Testing::pressKey('A', false, true);
            Ui::Testing::typeText(L"青系");
            Ui::Testing::pressKey(Ui::VirtualKey::Tab);
            // Keyboard focus is reported as the combo itself, although the characters end up in
            // the edit field inside it.
            focusOnCombo = Ui::focusedControl() == combo;
            Ui::Testing::typeText(c.badLabel);
            pressOk(dialog);
            refusedOpen = Ui::isControlVisible(dialog);
            if (Window::ToolTips::isVisible()) tip = Window::ToolTips::text();
            // Both rectangles are in screen coordinates. The balloon's top edge must lie lower
            // than the combo's, which ties the refusal to the label field and not to the name
            // above it.
            tipBelowCombo = Ui::toolTipWindowRect().y > Ui::controlScreenRect(combo).y;
            // Focus is set explicitly so that Ctrl+A and the new label reach the combo wherever
            // the refusal left the focus.
            Ui::setControlFocus(combo);
            Ui::Testing::pressKey('A', false, true);
            Ui::Testing::typeText(c.goodLabel);
            pressOk(dialog);
        });
        bool answer = false;
        if (c.folder) {
            Dialog::InputNameLabelFolderDialog dialog;
            answer = dialog.input(L"プリセット名", name, label, {L"素材"});
        } else {
            Dialog::InputNameLabelDialog dialog;
            answer = dialog.input(name, label, {L"素材"});
        }
        EXPECT_TRUE(focusOnName);
        EXPECT_TRUE(focusOnCombo);
        EXPECT_TRUE(refusedOpen);
        // Just the beginning is compared because a character refusal goes on to list the
        // characters. The tip is converted to UTF-8 so a failure can be printed.
        EXPECT_TRUE(tip.starts_with(c.refusal)) << System::wideToUtf8(tip);
        EXPECT_TRUE(tipBelowCombo);
        EXPECT_TRUE(answer);
        EXPECT_EQ(name, L"青系");
        EXPECT_EQ(label, c.goodLabel);
    }
}

TEST_F(ProjectDialogs, TheAliasDialogComposesItsTitleFromWhatTheAliasIsMadeFrom) {
    // The constructor takes the word for what the alias is made from, and the title checked below
    // is the fixed text, a dash and this word.
    Dialog::AliasDialog dialog(L"オブジェクト");
    std::vector<std::wstring> captions;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
        captions = labelTexts(handle);
        pressOk(handle);
    });
    std::wstring name = L"影", label;
    // OK is pressed without editing, so the name passed in is accepted as it stands and an empty
    // label is no obstacle.
    EXPECT_TRUE(dialog.input(name, label, {}));
    EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"エイリアスを作成 - オブジェクト"});
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"エイリアス名", L"ラベル"}));
    EXPECT_EQ(name, L"影");
}

// Sets up the services the grid dialog works with. Members are destroyed in reverse order, so the
// edit, undo and event services go first, then the settings, and the install folder last.
class GridDialogTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The style file has to be in the install folder before the setting service is constructed
        // on the line after it.
        folder.writeInstall("style.conf",
                            "[Layout]\nWindowSeparatorSize=5\nFooterHeight=24\nScrollBarSize=20\nSettingItemHeight=22\n"
                            "TitleHeaderHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nExplorerWindowNum=1\n");
        settings.emplace();
    }
    ::Test::InstallFolder folder;
    // An optional, because a plain member would be constructed before SetUp() had a chance to
    // write the style file.
    std::optional<System::Singleton<Setting::SettingService>> settings;
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
};

TEST_F(GridDialogTest, OkStoresTheGridInTheSceneAndTheSettingsWithoutAnUndoStepAndCancelLeavesBoth) {
    // The test compares two stores, the current scene and the settings, and OK has to bring both
    // to the same grid.
    Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
    Setting::SettingService& setting = *System::Singleton<Setting::SettingService>::instance();
    // The starting width of 200 and the single Y position differ from what the first case enters,
    // so an OK that stored nothing would be noticed.
    scene.gridX = {16, -16};
    scene.gridY = {8};
    scene.gridWidth = 200;
    struct Case {
        std::wstring width, x, y;
        bool ok;
        std::int32_t expectedWidth;
        std::vector<std::int32_t> expectedX, expectedY;
    };
    // The cases share one scene and run in order. The first reads 16 and -16, stops at abc and so
    // drops the 32, and its empty Y text gives an empty list. The other two end in Cancel, so they
    // expect the grid the first one stored.
    const std::vector<Case> cases{
        {L"120", L"16,-16,abc,32", L"", true, 120, {16, -16}, {}},
        {L"64", L"1,2,3", L"4", false, 120, {16, -16}, {}},
        {L"7", L"1", L"1", false, 120, {16, -16}, {}},  // out of range: refused, then cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.width));
        std::vector<std::wstring> shown;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const auto edits = childrenOf(dialog, Kind::Edit);  // width, height, x, y
            for (Ui::ControlHandle edit : edits) shown.push_back(Ui::controlText(edit));
            Ui::setControlText(edits.at(0), c.width);
            // Index 1, the height, is skipped and keeps the value the dialog opened with.
            Ui::setControlText(edits.at(2), c.x);
            Ui::setControlText(edits.at(3), c.y);
            // OK is pressed in the accepted case and for the width 7, where it is refused. The
            // width 64 is valid and goes straight to Escape, so that case tests Cancel alone.
            if (c.ok || c.width == L"7") pressOk(dialog);
            // Closes the dialog that the refusal of 7 left open. After an accepted OK the extra
            // key must not turn the answer into a Cancel.
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
        });
        EXPECT_EQ(Dialog::showGridDialog(), c.ok);
        EXPECT_EQ(scene.gridWidth, c.expectedWidth);
        EXPECT_EQ(scene.gridX, c.expectedX);
        EXPECT_EQ(scene.gridY, c.expectedY);
        EXPECT_EQ(setting.gridWidth.value(), 120);
        // The setting holds the positions that were read, not the typed text, so abc and 32 are
        // missing from it.
        EXPECT_EQ(setting.gridX.value(), L"16,-16");
        EXPECT_EQ(setting.gridY.value(), L"");
        // Checked after the accepted case too: changing the grid must not give the user something
        // to undo.
        EXPECT_FALSE(System::Singleton<Undo::UndoService>::instance()->canUndo());
    }
    EXPECT_EQ(Ui::Testing::takeDialogs().front(), L"グリッド(XY軸)の設定");
}

// Spaces around a position are the user's spacing, not the end of the list: "24 , -24" keeps both.
TEST_F(GridDialogTest, SpacesAroundTheAxisPositionsAreIgnored) {
    Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
        const auto edits = childrenOf(dialog, Kind::Edit);  // width, height, x, y
        // Reading gives 24 and -24. It then meets 8x, which is not a number as a whole, so neither
        // its 8 nor the 40 behind it is taken.
        Ui::setControlText(edits.at(2), L" 24 , -24 ,8x, 40");
        Ui::setControlText(edits.at(3), L"8 ");
        pressOk(dialog);
    });
    ASSERT_TRUE(Dialog::showGridDialog());
    EXPECT_EQ(scene.gridX, (std::vector<std::int32_t>{24, -24}));
    EXPECT_EQ(scene.gridY, std::vector<std::int32_t>{8});
    Setting::SettingService& setting = *System::Singleton<Setting::SettingService>::instance();
    // The stored text is composed from the numbers, which is why the typed spaces are gone.
    EXPECT_EQ(setting.gridX.value(), L"24,-24");
    EXPECT_EQ(setting.gridY.value(), L"8");
}

TEST_F(ProjectDialogs, ThePresetRangeRebuildsTheRowsAndTheTicksLiveInTheRecords) {
    Effect::EffectPresetManager::PresetDialogValues values;
    values.title = L"プリセットを作成 - ぼかし";
    values.name = L"弱";
    values.labels = {L"基本"};
    // The first effect has two items and is the one listed at the start; the second has one item
    // and joins when the range is widened. That accounts for the row counts 2 and 3.
    values.targets.targets = {{L"ぼかし", true, {{L"範囲", true}, {L"縦横比", true}}},
                              {L"縁取り", false, {{L"サイズ", true}}}};
    std::vector<std::size_t> rowCounts;
    std::vector<std::wstring> secondColumn;
    std::wstring note;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
        const Ui::ControlHandle list = childrenOf(dialog, Kind::ListView).at(0);
        // The dialog has two combo boxes and the range is the second, so a change in their
        // creation order would break this lookup.
        const Ui::ControlHandle range = childrenOf(dialog, Kind::ComboBox).at(1);
        rowCounts.push_back(std::size_t(Ui::listRowCount(list)));
        // Untick 縦横比 (row 1), then take in the following filter effects.
        const Ui::Rect row = Ui::listRowRect(list, 1);
        // Eight pixels from the left edge is inside the tick box, so the click toggles the tick.
        Ui::Testing::clickControl(list, 8, row.y + row.height / 2);
        Ui::comboSetSelection(range, 1);
        rowCounts.push_back(std::size_t(Ui::listRowCount(list)));
        // Ticks are read from the rebuilt rows. Row 1 must still be unticked, which it can be only
        // if the tick was kept outside the row that the rebuild replaced.
        for (int row = 0; row < Ui::listRowCount(list); ++row)
            secondColumn.push_back(Ui::listTick(list, row) ? L"✓" : L"");
        for (const std::wstring& text : labelTexts(dialog))
            if (text.find(L"対象項目から") == 0) note = text;
        Ui::setControlText(childrenOf(dialog, Kind::Edit).at(0), L"強");
        pressOk(dialog);
    });
    ASSERT_TRUE(Dialog::showEffectPresetDialog(values));
    EXPECT_EQ(rowCounts, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(secondColumn, (std::vector<std::wstring>{L"✓", L"", L"✓"}));
    // The tick cleared in the list has reached the include flag of the caller's own record, item 1
    // of the first effect.
    EXPECT_FALSE(values.targets.targets[0].items[1].include);
    // Choosing the second range entry comes back to the caller as this flag.
    EXPECT_TRUE(values.all);
    EXPECT_EQ(values.name, L"強");
    EXPECT_EQ(note, L"対象項目から外すとプリセット適用時に元の値が維持されます");
    EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"プリセットを作成 - ぼかし"});
}

// With a language loaded the rows name each item and its effect as the effect's own section of the language
// has them, the words of the shared effect table standing in where the section has none.
TEST_F(ProjectDialogs, ThePresetRowsNameTheItemAndTheEffectInTheEffectsOwnWords) {
    // The service exists as long as this object, so the tables filled below go away with it at the
    // end of the test.
    System::Singleton<Translate::TranslateService> language;
    Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
    ASSERT_NE(translate, nullptr);
    translate->effectTable[L"ぼかし"] = L"Blur";
    translate->effectTable[L"縁取り"] = L"Border";
    translate->effectTable[L"範囲"] = L"Range";
    // The first effect's section has words for both the effect and its item, and they differ from
    // the shared table's. A row showing Blur or Range for it would mean that the wrong table was
    // asked first.
    translate->sectionTables[L"ぼかし"][L"ぼかし"] = L"Soft blur";
    translate->sectionTables[L"ぼかし"][L"範囲"] = L"Blur range";
    // A global flag that the service object does not own, so it has to be switched back by hand
    // below.
    Translate::translationActive = true;
    Effect::EffectPresetManager::PresetDialogValues values;
    values.title = L"プリセットを作成 - Soft blur";
    values.name = L"弱";
    // Starts with the wide range, so the rows of both effects are present without touching the
    // combo.
    values.all = true;
    // Both effects have an item of the same name. The first finds it in its section and shows Blur
    // range; the second has no section and falls back to the shared word, Range.
    values.targets.targets = {{L"ぼかし", true, {{L"範囲", true}}}, {L"縁取り", false, {{L"範囲", true}}}};
    Dialog::EffectPresetDialog dialog;
    std::vector<std::wstring> cells;
    // The script reads the cells and ends without pressing OK, so the dialog is not accepted.
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle) {
        for (Dialog::EffectPresetDialog::EffectPresetItem* row : dialog.list->getItemViewList())
            for (int column = 0; column < 2; ++column) cells.push_back(row->getText(column));
    });
    const bool accepted = dialog.show(values);
    // Reset before the checks so that later tests see the untranslated names again.
    Translate::translationActive = false;
    EXPECT_FALSE(accepted);
    EXPECT_EQ(cells, (std::vector<std::wstring>{L"Blur range", L"Soft blur", L"Range", L"Border"}));
}

TEST_F(ProjectDialogs, TheListViewDialogMovesItsRowsIntoTheViewAndCallsThePreparation) {
    Dialog::ListViewDialog dialog;
    dialog.title = L"プラグイン情報";
    dialog.addColumn(L"名前", 120);
    dialog.addColumn(L"情報", 240);
    dialog.addRow({L"a.dll", L"v1"});
    // This row has one cell for two columns. Reading the second column must give an empty text, as
    // the expected cells show.
    dialog.addRow({L"b.dll"});
    dialog.searchBox = 1;
    // Filled in by the preparation callback passed to show(). The script uses it without a check,
    // so the callback has to run before the script does.
    Dialog::ListViewDialog::ListView* prepared = nullptr;
    std::vector<std::wstring> cells;
    int height = 0;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle) {
        for (Dialog::ListViewDialog::ListViewItem* row : prepared->getItemViewList())
            for (int column = 0; column < 2; ++column) cells.push_back(row->getText(column));
        height = Ui::controlRect(prepared->control).height;
    });
    EXPECT_FALSE(dialog.show([&](Dialog::ListViewDialog::ListView& view) { prepared = &view; }));
    ASSERT_NE(prepared, nullptr);
    // The rows were moved into the view and not copied, so the dialog's own list is empty
    // afterwards and a second show() would have to be given its rows again.
    EXPECT_TRUE(dialog.rows.empty());
    EXPECT_EQ(cells, (std::vector<std::wstring>{L"a.dll", L"v1", L"b.dll", L""}));
    // Setting searchBox on the dialog to 1 must lead to a search box that the view really has,
    // seen here as a value other than 0.
    EXPECT_NE(prepared->searchBox, 0u);
    EXPECT_GT(height, 600);
}

TEST_F(ProjectDialogs, AnUnknownAviVideoNameOpensOnTheFirstEntry) {
    std::vector<int> selections;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
        for (Ui::ControlHandle combo : childrenOf(dialog, Kind::ComboBox))
            selections.push_back(Ui::comboSelection(combo));
        pressOk(dialog);
    });
    // The video name matches no entry and the audio name matches the second, so the expected
    // selections are 0 and 1.
    std::wstring video = L"HEVC", audio = L"PCM(float)32bit";
    ASSERT_TRUE(Dialog::AviFileSaveDialog::show(L"AVIファイル出力", 0, video, audio));
    EXPECT_EQ(selections, (std::vector<int>{0, 1}));
    // The strings are both input and output: OK writes back the name of the selected entry, so the
    // unknown video name is replaced while the audio name comes back the same.
    EXPECT_EQ(video, L"RGB24bit");
    EXPECT_EQ(audio, L"PCM(float)32bit");
}

}  // namespace

// The dialog opens on the caller's name and label; OK checks the name before the label, a missing name is
// noted under its field for three seconds, and a character refusal lists every character the field refuses.
TEST_F(ProjectDialogs, TheNameIsCheckedBeforeTheLabelAndARefusalListsTheRefusedCharacters) {
    // With the escapes resolved this is one string of the refused characters, which the loop at
    // the end looks up one by one in the tips.
    const std::wstring nameRule = L"\\/:*?\"'<>|%=,.";
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder label" : "palette label");
        std::wstring shownName, shownLabel, missingTip, nameTip, labelTip;
        std::int32_t missingTime = 0;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const Ui::ControlHandle edit = childrenOf(dialog, Kind::Edit).at(0);
            const Ui::ControlHandle combo = childrenOf(dialog, Kind::ComboBox).at(0);
            shownName = Ui::controlText(edit);
            shownLabel = Ui::controlText(combo);
            // Both fields are wrong at once: the name is missing and the label has a slash.
            // Getting the tip for the missing name shows which check comes first.
            Ui::setControlText(edit, L"");
            Ui::setControlText(combo, L"a/b");
            pressOk(dialog);
            missingTip = Window::ToolTips::text();
            missingTime = Window::ToolTips::time();
            // Hidden after it has been read, so that the next text can only come from the next
            // press of OK.
            Window::ToolTips::hide();
            // The name now has a forbidden character and the label is still a/b, so the name's
            // refusal must again come before the label's.
            Ui::setControlText(edit, L"a:b");
            pressOk(dialog);
            nameTip = Window::ToolTips::text();
            Window::ToolTips::hide();
            // With a valid name the label is the only thing left to refuse, so this tip lists the
            // label's characters.
            Ui::setControlText(edit, L"ab");
            pressOk(dialog);
            labelTip = Window::ToolTips::text();
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
        });
        std::wstring name = L"元名", label = L"暖色";
        // Starts as true, the opposite of what Escape must return.
        bool answer = true;
        if (folder) {
            Dialog::InputNameLabelFolderDialog dialog;
            answer = dialog.input(L"プリセット名", name, label, {L"素材"});
        } else {
            Dialog::InputNameLabelDialog dialog;
            answer = dialog.input(name, label, {L"素材"});
        }
        EXPECT_FALSE(answer);
        EXPECT_EQ(shownName, L"元名");
        EXPECT_EQ(shownLabel, L"暖色");
        EXPECT_EQ(missingTip, L"必須項目です");
        EXPECT_EQ(missingTime, 3000);
        const std::wstring heading = L"使用できない文字が含まれています";
        // These stop the test on a mismatch, because substr() below throws when the tip is shorter
        // than the heading.
        ASSERT_TRUE(nameTip.starts_with(heading));
        ASSERT_TRUE(labelTip.starts_with(heading));
        // What follows the heading is the list of characters, and the searches below look in that
        // part alone.
        const std::wstring nameList = nameTip.substr(heading.size());
        const std::wstring labelList = labelTip.substr(heading.size());
        for (wchar_t refused : nameRule) {
            // The wide character is narrowed for the failure message, which loses nothing because
            // the characters in the rule are ASCII.
            EXPECT_NE(nameList.find(refused), std::wstring::npos) << static_cast<char>(refused);
            // The folder label takes a backslash between its levels, so its list leaves that one out.
            EXPECT_EQ(labelList.find(refused) != std::wstring::npos, !(folder && refused == L'\\'))
                << static_cast<char>(refused);
        }
        // After three refusals and an Escape the caller's strings must be exactly what was passed
        // in.
        EXPECT_EQ(name, L"元名");
        EXPECT_EQ(label, L"暖色");
    }
}
