// The trust and package questions: what each layout shows (headline, icon height, file texts with their
// markers, the confirm row) and that only a press on the confirm button answers yes.

#include <functional>
#include <string>
#include <vector>

#include "menu/dialog/ConfirmTrustModule.h"
#include "support/TestLanguage.h"
#include "window/dialog/DialogItems.h"
#include "window/dialog/DialogTestSupport.h"

namespace {

using namespace DialogTest;
using Dialog::ConfirmTrustModule;
using Kind = Ui::ControlKind;
namespace Vk = Ui::VirtualKey;
using Files = std::vector<ConfirmTrustModule::FileRecord>;

// What a shown dialog holds, read from its controls.
struct Shown {
    std::vector<std::wstring> labels;  // the static texts, top to bottom
    // Filled in step with labels, so labelFonts[i] is the font of labels[i]; the bold and plain
    // checks below rest on that pairing.
    std::vector<std::wstring> labelFonts;
    std::vector<std::wstring> rows;  // the file list's rows
    std::vector<std::wstring> buttons;
    std::vector<std::wstring> buttonFonts;
    int iconHeight = 0;
    int iconBottom = 0;
    // Stays -1 when the dialog has no list view. As iconBottom starts at 0, a missing list then
    // fails the check that the list lies below the icon.
    int listTop = -1;
    int edits = 0;
    int editHeight = 0;
    std::wstring editText;  // after typing into the box
};

// Must run inside the answer callback, while the dialog is open. The controls come from the handle
// and the file rows from the module's own list, so both have to belong to the same dialog for the
// rows to count. It is not a pure read: an edit box gets the focus and a typed character.
Shown look(Ui::ControlHandle handle, const ConfirmTrustModule& dialog) {
    Shown shown;
    for (Ui::ControlHandle control : Ui::Testing::childControls(handle)) {
        const Ui::Rect rect = Ui::controlRect(control);
        switch (Ui::kindOf(control)) {
            case Kind::Label:
                shown.labels.push_back(Ui::controlText(control));
                shown.labelFonts.push_back(Ui::Testing::controlFontName(control));
                break;
            case Kind::Icon:
                shown.iconHeight = rect.height;
                shown.iconBottom = rect.y + rect.height;
                break;
            case Kind::Button:
                shown.buttons.push_back(Ui::controlText(control));
                shown.buttonFonts.push_back(Ui::Testing::controlFontName(control));
                break;
            case Kind::Edit:
                ++shown.edits;
                shown.editHeight = rect.height;
                // Typing before reading makes the text prove two things at once: a read-only box
                // still holds just the description, while an editable one would have taken the x
                // and fail the comparison.
                Ui::setControlFocus(control);
                Ui::Testing::typeText(L"x");
                shown.editText = Ui::controlText(control);
                break;
            case Kind::ListView:
                shown.listTop = rect.y;
                break;
            default:
                break;
        }
    }
    // Without a list the rows stay empty. The test of the found file depends on this, as it passes
    // a module that was never shown.
    if (dialog.fileList) {
        for (int row = 0; row < Ui::listRowCount(dialog.fileList->control); ++row)
            shown.rows.push_back(dialog.fileList->getItem(row)->getText(0));
    }
    return shown;
}

using ConfirmTrust = Fixture;

// Measures with the toolkit itself, so the expected icon heights follow whatever font the machine
// has instead of a fixed pixel count. The width is measured too but dropped.
int lineHeight(const std::wstring& text) {
    int w = 0, h = 0;
    Ui::measureText(text, false, w, h);
    return h;
}

// Shared by the single-file and the package install; the found-file question and the removal have
// headlines of their own, spelled out in their tests.
const std::wstring kHeadline = L"下記のプラグインまたはスクリプトのファイルをインストールします";
const std::wstring kWarning1 = L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります";
const std::wstring kWarning2 = L"信頼できる開発元から提供されていることを確認して使用してください";

TEST_F(ConfirmTrust, ASingleFileShowsItsNameWithTheOverwriteMarkerOnlyWhenOneExists) {
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        ConfirmTrustModule dialog;
        dialog.title = ConfirmTrustModule::kInstallTitle;
        Shown shown;
        // The script has to be set before the show call, which runs it. It writes to shown by
        // reference and presses nothing, so the false expected below also covers a dialog that got
        // no explicit answer.
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) { shown = look(handle, dialog); });
        EXPECT_FALSE(dialog.showTrust(L"Script\\blur.lua", overwrite));
        const std::wstring name = overwrite ? L"Script\\blur.lua (上書き)" : L"Script\\blur.lua";
        // Compares the whole list, so a missing, extra or reordered text fails as well as a wrong
        // one. The file name stands between the headline and the warnings.
        EXPECT_EQ(shown.labels, (std::vector<std::wstring>{kHeadline, name, kWarning1, kWarning2,
                                                           L"※インストール後にアプリケーションを再起動します"}));
        EXPECT_EQ(shown.buttons,
                  (std::vector<std::wstring>{L"このプラグイン・スクリプトを信頼して使用する", L"インストールしない"}));
        // The file name, the restart note and both answers in the bold font; the headline and the warnings not.
        ASSERT_EQ(shown.labelFonts.size(), 5u);
        // Font names differ between machines, so none is written here: the headline's font serves
        // as plain and the file name's as bold, and the other labels are compared with these two.
        const std::wstring& plain = shown.labelFonts[0];
        const std::wstring& bold = shown.labelFonts[1];
        // Without this check the pattern below would also hold if all five labels had one and the
        // same font.
        EXPECT_NE(bold, plain);
        EXPECT_EQ(shown.labelFonts, (std::vector<std::wstring>{plain, bold, plain, plain, bold}));
        EXPECT_EQ(shown.buttonFonts, (std::vector<std::wstring>{bold, bold}));
        // One text line high, and the icon has pixels of the desktop's warning icon.
        EXPECT_EQ(shown.iconHeight, lineHeight(kHeadline));
        EXPECT_FALSE(Ui::warningIconPixels(16).empty());
        EXPECT_EQ(dialog.mode, Dialog::DialogTemplate::Confirmation);
        // Exactly one title is expected in each pass of the loop, so taking the titles must also
        // empty the record; otherwise the second pass would find two.
        EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{ConfirmTrustModule::kInstallTitle});
    }
}

TEST_F(ConfirmTrust, TheQuestionForAFoundFileNamesItsKeyBetweenTheWarnings) {
    Shown shown;
    // The entry function builds its own dialog, which the test cannot reach. An unshown module
    // fills the second parameter, and everything checked here comes from the handle alone.
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
        ConfirmTrustModule unused;
        shown = look(handle, unused);
    });
    EXPECT_FALSE(Dialog::confirmTrustAddedFile(L"sub\\a.mbx2"));
    const std::wstring headline = L"下記のプラグインまたはスクリプトのファイルが追加されています";
    EXPECT_EQ(shown.labels, (std::vector<std::wstring>{headline, L"sub\\a.mbx2", kWarning1, kWarning2,
                                                       L"※使用しない場合はファイルを削除してください"}));
    EXPECT_EQ(shown.buttons,
              (std::vector<std::wstring>{L"このプラグイン・スクリプトを信頼して使用する", L"使用しない"}));
    // Measured from this question's own headline, not from kHeadline, as the icon has to match the
    // text it stands beside.
    EXPECT_EQ(shown.iconHeight, lineHeight(headline));
    EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{ConfirmTrustModule::kTrustTitle});
}

TEST_F(ConfirmTrust, PackageFilesCarryTheirMarkersOverwriteBeforeConflict) {
    // The four records cover the combinations: no marker, overwrite plus conflict, delete alone
    // and conflict alone. The third value is what brings up the conflict marker, independent of
    // the second: b.aui with Overwrite and 1 shows both, c.lua with NoMarker and 1 shows only the
    // conflict.
    const Files files{{L"Plugin\\a.aui", ConfirmTrustModule::NoMarker, 0},
                      {L"Plugin\\b.aui", ConfirmTrustModule::Overwrite, 1},
                      {L"Script\\old.lua", ConfirmTrustModule::Delete, 0},
                      {L"Script\\c.lua", ConfirmTrustModule::NoMarker, 1}};
    struct Case {
        bool uninstall;
        std::vector<std::wstring> rows;
    };
    // The same files go through both layouts. On removal b.aui loses its overwrite marker but
    // keeps the conflict, and old.lua is listed without its delete marker.
    const std::vector<Case> cases{
        {false,
         {L"Plugin\\a.aui", L"Plugin\\b.aui (上書き) (パッケージの競合)", L"Script\\old.lua (削除)",
          L"Script\\c.lua (パッケージの競合)"}},
        // A removal marks conflicts only.
        {true,
         {L"Plugin\\a.aui", L"Plugin\\b.aui (パッケージの競合)", L"Script\\old.lua",
          L"Script\\c.lua (パッケージの競合)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uninstall);
        ConfirmTrustModule dialog;
        Shown shown;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
            // Looking comes before the click, because the click answers the dialog and ends its
            // use.
            shown = look(handle, dialog);
            Ui::Testing::clickControl(Ui::Testing::childControls(handle).back());  // the refuse button
        });
        // Only the install call takes a description, which is why the edit box is expected in one
        // case and not in the other.
        const bool answer = c.uninstall ? dialog.showUninstall(0, files, L"パック", L"v1.0 作者")
                                        : dialog.showInstall(files, L"パック", L"v1.0 作者", L"説明の本文");
        EXPECT_FALSE(answer);
        EXPECT_EQ(shown.rows, c.rows);
        // The description in a box that takes no typing; a removal shows none.
        EXPECT_EQ(shown.edits, c.uninstall ? 0 : 1);
        if (!c.uninstall) {
            // The description box is as high as the constant for the file list, so changing that
            // constant moves both this expectation and the box.
            EXPECT_EQ(shown.editHeight, ConfirmTrustModule::kFileListHeight);
            EXPECT_EQ(shown.editText, L"説明の本文");
        }
        // Stops the test before the fixed indexes 1 and 2 are read from a shorter list.
        ASSERT_GE(shown.labels.size(), 3u);
        EXPECT_EQ(shown.labels[1], L"パック");
        EXPECT_EQ(shown.labels[2], L"v1.0 作者");
        // The package name and the restart note bold, the information plain.
        EXPECT_NE(shown.labelFonts[1], shown.labelFonts[2]);
        // The last label is the restart note. Comparing it with the package name, and the
        // information with the headline, ties all four to two fonts without naming either.
        EXPECT_EQ(shown.labelFonts[1], shown.labelFonts.back());
        EXPECT_EQ(shown.labelFonts[2], shown.labelFonts[0]);
        // 2.25 lines high.
        const std::wstring headline =
            c.uninstall ? L"下記のプラグインまたはスクリプトのファイルをアンインストールします" : kHeadline;
        // The tolerance allows rounding to a whole pixel but no cut-off: a line of 15 gives 33.75,
        // so 34 passes and 33 fails, while a line of 18 gives 40.5 and accepts 40 or 41.
        EXPECT_NEAR(shown.iconHeight, 2.25 * lineHeight(headline), 0.5);
        EXPECT_EQ(shown.buttons.back(), c.uninstall ? L"アンインストールしない" : L"インストールしない");
        EXPECT_EQ(shown.labels.back(), c.uninstall ? L"※アンインストール後にアプリケーションを再起動します"
                                                   : L"※インストール後にアプリケーションを再起動します");
    }
}

TEST_F(ConfirmTrust, APackageWithoutNameInformationOrDescriptionShowsTheHeadlineRightAboveTheList) {
    ConfirmTrustModule dialog;
    Shown shown;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) { shown = look(handle, dialog); });
    // The answer is ignored, as only the layout matters here. The three empty strings are the
    // name, the information and the description.
    dialog.showInstall({{L"Plugin\\a.aui", 0, 0}}, L"", L"", L"");
    ASSERT_GE(shown.labels.size(), 2u);
    EXPECT_EQ(shown.labels[0], kHeadline);
    // The first warning directly follows the headline, so empty texts must not leave empty labels
    // behind; such labels would take index 1 and push the list down.
    EXPECT_EQ(shown.labels[1], kWarning1);
    // Only the 4-pixel margin (and the rows' spacing) between them.
    EXPECT_GT(shown.listTop, shown.iconBottom);
    // The bound is 16 pixels: the margin of 4 plus two row gaps of 6. A list starting 16 below the
    // icon passes, one at 17 fails.
    EXPECT_LE(shown.listTop - shown.iconBottom, 4 + 2 * 6);
    EXPECT_EQ(shown.edits, 0);
}

TEST_F(ConfirmTrust, OnlyAPressOnTheConfirmButtonAnswersYes) {
    // Each answer, through the entry functions (their titles too).
    struct Case {
        // More than a trace text: the loop below compares the start of this name to choose its
        // extra checks, so renaming a case can switch them off without a failure.
        const char* name;
        std::function<void(Ui::ControlHandle dialog, Ui::ControlHandle confirm, Ui::ControlHandle refuse)> answer;
        bool expected;
    };
    const std::vector<Case> cases{
        {"press confirm", [](auto, auto confirm, auto) { Ui::Testing::clickControl(confirm); }, true},
        {"press refuse", [](auto, auto, auto refuse) { Ui::Testing::clickControl(refuse); }, false},
        {"Escape", [](auto, auto, auto) { Ui::Testing::pressKey(Vk::Escape); }, false},
        {"close box", [](auto dialog, auto, auto) { Ui::Testing::closeDialog(dialog); }, false},
        {"Enter on the focused confirm button",
         [](auto, auto confirm, auto) {
             // The focus goes to the confirm button first, so that Return has its best chance of
             // pressing it. The expected answer is still no.
             Ui::setControlFocus(confirm);
             Ui::Testing::pressKey(Vk::Return);
         },
         false},
        {"Enter on the dialog", [](auto, auto, auto) { Ui::Testing::pressKey(Vk::Return); }, false},
    };
    // Each entry pairs the expected window title with a call, and every call is run against every
    // answer: four entries and six answers make 24 dialogs.
    const std::vector<std::pair<std::wstring, std::function<bool()>>> entries{
        {ConfirmTrustModule::kInstallTitle, [] { return Dialog::confirmInstallFile(L"a.lua", true); }},
        {ConfirmTrustModule::kInstallTitle,
         [] {
             return Dialog::confirmInstallPackage({{L"a.lua", 1, 1}}, L"p", L"i", L"d");
         }},
        {ConfirmTrustModule::kUninstallTitle,
         [] {
             return Dialog::confirmUninstallPackage(0, {{L"a.lua", 0, 0}}, L"", L"");
         }},
        {ConfirmTrustModule::kTrustTitle, [] { return Dialog::confirmTrustAddedFile(L"a.lua"); }},
    };
    for (const auto& [title, entry] : entries) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The starting values differ on purpose. True lets the cases that never read the focus
            // pass, while false makes an Enter case fail if the callback did not get as far as
            // checking the window.
            bool focusedConfirm = true;
            bool stillOpen = false;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
                const std::vector<Ui::ControlHandle> buttons = controlsOf(handle, Kind::Button);
                // A failed assertion here leaves only the callback, not the test. The dialog call
                // still returns and the checks after it still run.
                ASSERT_EQ(buttons.size(), 2u);
                // Relies on the order of the buttons, confirm first and refuse second.
                c.answer(handle, buttons[0], buttons[1]);
                // Read after the key press, to show that Return really met the confirm button and
                // that the no does not come from a lost focus.
                if (std::string(c.name).rfind("Enter on the focused", 0) == 0)
                    focusedConfirm = Ui::focusedControl() == buttons[0];
                stillOpen = Ui::isControlVisible(handle);
            });
            EXPECT_EQ(entry(), c.expected);
            EXPECT_TRUE(focusedConfirm);
            // Matches both Enter cases, but not "Escape". Return must leave the dialog open, so
            // the false result there does not come from the key closing it.
            if (std::string(c.name).rfind("Enter", 0) == 0) {
                EXPECT_TRUE(stillOpen);
            }
            EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{title});
        }
    }
}

TEST_F(ConfirmTrust, WithALanguageTheMarkersWordsAndTheTextsAreTranslated) {
    ::Test::TestLanguage language(
        "[Dialog]\n上書き=overwrite\n削除=delete\nパッケージの競合=conflict\n"
        "下記のプラグインまたはスクリプトのファイルをインストールします=Install these files\n"
        "インストールしない=Do not install\nプラグイン・スクリプトのインストール=Install\n");
    // Stops early if the language did not become active, since every comparison below would then
    // fail for that one reason. The language object lives until the end of the test and so covers
    // the whole dialog.
    ASSERT_TRUE(Translate::translationActive);
    ConfirmTrustModule dialog;
    // Set as the untranslated text, yet the recorded title is expected as "Install", so the caller
    // does not translate it beforehand.
    dialog.title = ConfirmTrustModule::kInstallTitle;
    Shown shown;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) { shown = look(handle, dialog); });
    dialog.showInstall(
        {{L"Plugin\\a.aui", ConfirmTrustModule::Overwrite, 1}, {L"Script\\b.lua", ConfirmTrustModule::Delete, 0}}, L"",
        L"", L"");
    // Only the marker words are translated; the file names, the brackets and the order of
    // overwrite before conflict stay as they are without a language.
    EXPECT_EQ(shown.rows,
              (std::vector<std::wstring>{L"Plugin\\a.aui (overwrite) (conflict)", L"Script\\b.lua (delete)"}));
    ASSERT_FALSE(shown.labels.empty());
    // Only texts with an entry in the test language are compared. The warnings and the confirm
    // button have none and are left out.
    EXPECT_EQ(shown.labels.front(), L"Install these files");
    EXPECT_EQ(shown.buttons.back(), L"Do not install");
    EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"Install"});
}

}  // namespace
