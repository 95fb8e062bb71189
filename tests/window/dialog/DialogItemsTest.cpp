// The dialog items: each item's value shown and read back, the refusals with their tips, the number
// reading, the key-code field and the read-only text, under the offscreen platform.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Clipboard.h"
#include "platform/ui/ToolTipWindow.h"
#include "support/TestLanguage.h"
#include "window/Shortcut.h"
#include "window/dialog/DialogItems.h"
#include "window/dialog/DialogTestSupport.h"

namespace {

using namespace DialogTest;
using Dialog::DialogTemplate;
namespace Vk = Ui::VirtualKey;

using DialogItems = Fixture;

// The callback handed to run works on the live controls, and the items' own members are read once
// run has returned. The pointers that addItem gives back are still used then, so the dialog object
// has to stay in scope to the end of the test.
TEST_F(DialogItems, EveryItemShowsItsValueAndReadsBackWhatWasEntered) {
    DialogTemplate dialog;
    dialog.title = L"全項目";
    // The last argument is the required flag. With false, an empty field is accepted.
    auto* text = dialog.addItem<Dialog::DialogItemText>(L"名前", L"最初", false);
    text->cueBanner = L"入力";
    auto* combo = dialog.addItem<Dialog::DialogItemComboBox>(L"候補", L"b");
    combo->list = {L"a", L"b"};
    // The arguments after the label are the value, the minimum and the maximum: 12 within -5 to
    // 50.
    auto* integer = dialog.addItem<Dialog::DialogItemInteger>(L"整数", 12, -5, 50);
    auto* number = dialog.addNumber(L"数値", 2.5, 0.0, 10.0);
    // A whole number is shown without decimals: 3.0f appears as "3", while 2.5 above appears as
    // "2.5".
    auto* whole = dialog.addNumber(L"整数値", 3.0f, 0.0, 10.0);
    // The selection is an index, given here before the entries exist. Index 1 ends up on the
    // second string added, so the field shows "する".
    auto* list = dialog.addListBox(L"選択", 1);
    list->addString(L"しない");
    list->addString(L"する");
    auto* check = dialog.addItem<Dialog::DialogItemCheckBox>(L" ", L"有効", true);
    auto* size = dialog.addItem<Dialog::DialogItemImageSize>(L"解像度", 640, 480);
    // Shown as six hex digits without the alpha: 1.0 gives ff, 0.5 * 255 = 127.5 rounds to 128,
    // which is 80, and 0.0 gives 00, together ff8000.
    auto* colour = dialog.addItem<Dialog::DialogItemColor>(L"色", std::array<float, 4>{1.0f, 0.5f, 0.0f, 1.0f});
    auto* readOnly = dialog.addItem<Dialog::DialogItemStaticText>(L"説明", L"一行目\n二行目");
    dialog.addSeparator();
    dialog.addMargin(4);

    std::vector<std::wstring> shown;
    std::vector<std::wstring> comboEntries;
    bool numberOnlyWhenSignless = false;
    // What the controls show is copied into the locals above while the dialog is up. The
    // comparisons follow after it has closed.
    const bool ok = run(dialog, [&](Ui::ControlHandle) {
        shown = {Ui::controlText(text->control),       Ui::cueBanner(text->control),
                 Ui::controlText(combo->control),      Ui::controlText(integer->control),
                 Ui::controlText(number->control),     Ui::controlText(whole->control),
                 Ui::controlText(list->control),       Ui::controlText(size->widthControl),
                 Ui::controlText(size->heightControl), Ui::controlText(colour->control),
                 Ui::controlText(readOnly->control)};
        comboEntries = Ui::comboItems(combo->control);
        EXPECT_TRUE(Ui::isChecked(check->control));
        // An integer field takes no input method, but the number field next to it does.
        EXPECT_FALSE(Ui::isImeEnabled(integer->control));
        EXPECT_TRUE(Ui::isImeEnabled(number->control));
        // A negative minimum lets the minus sign in: the field is not digits-only, so "-3" can be typed.
        Ui::setControlFocus(integer->control);
        // Selecting everything makes the typed text replace "12" instead of joining it.
        Ui::selectAll(integer->control, true);
        Ui::Testing::typeText(L"-3");
        // True when the sign and the digit both arrived. A digits-only field would hold "3" here.
        numberOnlyWhenSignless = Ui::controlText(integer->control) == L"-3";

        Ui::setControlText(text->control, L"次");
        // "c" is not in the list {a, b}, so this also checks that the combo box accepts a text of
        // the user's own.
        Ui::setControlText(combo->control, L"c");
        // The blanks on both sides are there to be skipped by the reading, which is to give
        // exactly 7.25.
        Ui::setControlText(number->control, L" 7.25 ");
        // A list box item is worked through the combo calls. Its text is not edited; an entry is
        // picked by index.
        Ui::comboSetSelection(list->control, 0);
        Ui::setChecked(check->control, false);
        Ui::setControlText(size->widthControl, L"1280");
        Ui::setControlText(size->heightControl, L"720");
        // An emptied colour field is accepted and means no colour: all four channels come back as
        // 0, the alpha included, although it started at 1.
        Ui::setControlText(colour->control, L"");
        Ui::Testing::clickControl(dialog.okButton);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"最初", L"入力", L"b", L"12", L"2.5", L"3", L"する", L"640", L"480",
                                                L"ff8000", L"一行目\n二行目"}));
    EXPECT_EQ(comboEntries, (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_TRUE(numberOnlyWhenSignless);
    EXPECT_EQ(text->text, L"次");
    EXPECT_EQ(combo->text, L"c");
    // This value comes from the keys typed earlier. The callback sets no other text in the integer
    // field.
    EXPECT_EQ(integer->value, -3);
    EXPECT_EQ(number->value, 7.25);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(check->ticked, 0);
    EXPECT_EQ(size->sizeWidth, 1280);
    EXPECT_EQ(size->sizeHeight, 720);
    EXPECT_EQ(colour->color, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
}

// The long text goes in by two ways: as the value an item is built with and then left alone, and
// as a text set into an open combo box. Both have to come back with all 40003 characters.
TEST_F(DialogItems, ALongTextLeftAsItWasComesBackWholeAndTypedTextStaysAsTyped) {
    // Longer than what a user may type into a field: a value the dialog gives stands whole.
    const std::wstring longText = std::wstring(40000, L'x') + L"end";
    DialogTemplate dialog;
    dialog.title = L"長文";
    auto* text = dialog.addItem<Dialog::DialogItemText>(L"名前", longText, false);
    auto* combo = dialog.addItem<Dialog::DialogItemComboBox>(L"候補", L"");
    auto* typed = dialog.addItem<Dialog::DialogItemText>(L"入力", L"", false);
    const bool ok = run(dialog, [&](Ui::ControlHandle) {
        Ui::setControlText(combo->control, longText);
        // Full-width letters and digits and a character beyond the basic plane, typed without an input method.
        Ui::setControlFocus(typed->control);
        // Where wchar_t is 16 bits wide the last character is two units, so a field that handled
        // them one by one could split it.
        Ui::Testing::typeText(L"ＡＢＣ１２３😀");
        Ui::Testing::clickControl(dialog.okButton);
    });
    ASSERT_TRUE(ok);
    // Compared by size and as a whole, so that a failure does not print forty thousand characters.
    EXPECT_EQ(text->text.size(), longText.size());
    EXPECT_TRUE(text->text == longText);
    EXPECT_EQ(combo->text.size(), longText.size());
    EXPECT_TRUE(combo->text == longText);
    EXPECT_EQ(typed->text, L"ＡＢＣ１２３😀");
}

// Covers a break in the middle of the pasted text, a break at its very start, and two texts with
// breaks that do not come from a paste and therefore stay whole.
TEST_F(DialogItems, APasteIntoAOneLineFieldStopsAtTheFirstLineBreak) {
    DialogTemplate dialog;
    dialog.title = L"貼り付け";
    auto* name = dialog.addItem<Dialog::DialogItemNameText>(L"名前", L"ab");
    auto* combo = dialog.addItem<Dialog::DialogItemComboBox>(L"候補", L"");
    combo->list = {L"一\n二"};
    // A value the dialog gives with a line break in it is the dialog's: it comes back as it was.
    auto* given = dialog.addItem<Dialog::DialogItemText>(L"既定", L"行1\r\n行2", false);
    std::wstring picked;
    const bool ok = run(dialog, [&](Ui::ControlHandle handle) {
        // The paste goes through the real clipboard and Ctrl+V, so it lands in whichever control
        // holds the focus: set the focus before calling this. ASSERT_TRUE returns from this lambda
        // only, so a clipboard that does not open skips the paste and the test goes on.
        const auto paste = [&](const std::wstring& text) {
            ASSERT_TRUE(Ui::Clipboard::open(handle));
            Ui::Clipboard::setText(text);
            Ui::Clipboard::close();
            Ui::Testing::pressKey('V', false, true);
        };
        Ui::setControlFocus(name->control);
        // Moves the caret from the end of "ab" to between the two letters, so the result shows
        // that the text behind the caret survives: "a" + "素材" + "b".
        Ui::Testing::pressKey(Vk::Left);
        paste(L"素材\r\n二行目");
        // An entry of the list is taken whole when picked.
        Ui::comboSetSelection(combo->control, 0);
        // Read at once, because the paste below replaces this text.
        picked = Ui::controlText(combo->control);
        Ui::setControlFocus(combo->control);
        Ui::selectAll(combo->control, true);
        // The break comes first, so the part before it is empty. The selected entry is replaced by
        // nothing and the "x" is dropped.
        paste(L"\nx");
        Ui::Testing::clickControl(dialog.okButton);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(name->text, L"a素材b");
    EXPECT_EQ(picked, L"一\n二");
    EXPECT_EQ(combo->text, L"");
    EXPECT_EQ(given->text, L"行1\r\n行2");
}

// One dialog covers several settings made on the items before it opens: disabled items, a message
// filter, a list provider and a preselected entry. The callback then has Enter refused once and
// accepted once.
TEST_F(DialogItems, DisabledItemsFiltersAndListsFollowTheDialogsFields) {
    DialogTemplate dialog;
    dialog.title = L"設定";
    // In this mode Enter still submits: run returns true at the end although no OK button is
    // clicked.
    dialog.mode = DialogTemplate::NeverOk;
    auto* required = dialog.addItem<Dialog::DialogItemText>(L"名前", L"", true);
    // The filter sees each typed character first and keeps out the ones it consumes.
    auto* filtered = dialog.addItem<Dialog::DialogItemText>(L"入力", L"", false);
    // Returning true consumes the event, false lets it through to the field. Typing "axb"
    // therefore leaves "ab".
    filtered->messageFilter = [](Ui::ControlHandle, const Ui::ControlEvent& event) {
        return event.kind == Ui::ControlEvent::Kind::Char && event.ch == L'x';
    };
    // These are held by their base class because one control handle is enough to check them. The
    // first is required and empty, so the accepted Enter at the end also shows that a disabled
    // item is not checked.
    std::vector<Dialog::DialogItem*> off{
        dialog.addItem<Dialog::DialogItemText>(L"a", L"", true),
        dialog.addItem<Dialog::DialogItemComboBox>(L"b", L""),
        dialog.addItem<Dialog::DialogItemInteger>(L"c", 1, 0, 5),
        dialog.addNumber(L"d", 1.0, 0.0, 5.0),
        dialog.addListBox(L"e", 0),
        dialog.addItem<Dialog::DialogItemCheckBox>(L"f", L"x", false),
        dialog.addItem<Dialog::DialogItemStaticText>(L"g", L"x"),
    };
    // 1 x 1 lies below the smallest accepted size of 32. Disabled as it is, it does not stop the
    // dialog from being accepted.
    auto* size = dialog.addItem<Dialog::DialogItemImageSize>(L"h", 1, 1);
    auto* colour = dialog.addItem<Dialog::DialogItemColor>(L"i", std::array<float, 4>{0, 0, 0, 0});
    for (Dialog::DialogItem* item : off) item->enabled = 0;
    size->enabled = 0;
    colour->enabled = 0;
    // A provider refills the list on update; the typed text stays. Duplicates stay as given.
    auto* combo = dialog.addItem<Dialog::DialogItemComboBox>(L"j", L"keep");
    combo->list = {L"old"};
    // The provider overwrites the vector it is given. The "old" entry set just before is therefore
    // gone after update().
    combo->listProvider = [](std::vector<std::wstring>& entries) { entries = {L"n", L"n", L"m"}; };
    // The first equal entry is selected; a text that no entry equals changes nothing.
    auto* list = dialog.addListBox(L"k", 0);
    for (const wchar_t* entry : {L"p", L"q", L"q"}) list->addString(entry);
    // With p, q, q at the indices 0, 1, 2 this moves the selection from 0 to 1, and the next call
    // leaves it there.
    list->selectString(L"q");
    list->selectString(L"none");
    std::vector<bool> enabled;
    std::vector<std::wstring> entries;
    std::wstring filteredText, comboText, tip;
    Ui::ControlHandle focusAfterRefusal = 0;
    // -9 is no index, so a callback that did not run cannot pass for a selection.
    int listShown = -9;
    const bool ok = run(dialog, [&](Ui::ControlHandle) {
        for (Dialog::DialogItem* item : off) enabled.push_back(Ui::isControlEnabled(item->control));
        // The image size and the colour are made of two controls each, and both parts have to be
        // disabled. These are the four extra entries in the expected vector.
        for (Ui::ControlHandle control : {size->widthControl, size->heightControl, colour->control, colour->swatch})
            enabled.push_back(Ui::isControlEnabled(control));
        listShown = Ui::comboSelection(list->control);
        // Runs the provider on the open combo box. The entries and the text are read afterwards to
        // show that only the entries changed.
        combo->update();
        entries = Ui::comboItems(combo->control);
        comboText = Ui::controlText(combo->control);
        Ui::setControlFocus(filtered->control);
        Ui::Testing::typeText(L"axb");
        filteredText = Ui::controlText(filtered->control);
        // A refusal keeps the dialog open with the focus where it was; the disabled required text never
        // holds it.
        Ui::setControlFocus(required->control);
        Ui::Testing::pressKey(Vk::Return);
        focusAfterRefusal = Ui::focusedControl();
        // Read between the two Enter presses, while the refusal is on screen. An empty string
        // stands for no tip.
        if (Window::ToolTips::isVisible()) tip = Window::ToolTips::text();
        // Filling the one enabled required field is all that the second Enter needs to be
        // accepted.
        Ui::setControlText(required->control, L"v");
        Ui::Testing::pressKey(Vk::Return);
    });
    ASSERT_TRUE(ok);
    // Seven single items and four part controls make eleven entries, each of them false.
    EXPECT_EQ(enabled, std::vector<bool>(off.size() + 4, false));
    EXPECT_EQ(listShown, 1);
    EXPECT_EQ(list->selected, 1);
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"n", L"n", L"m"}));
    EXPECT_EQ(comboText, L"keep");
    EXPECT_EQ(filteredText, L"ab");
    EXPECT_EQ(focusAfterRefusal, required->control);
    EXPECT_EQ(tip, L"必須項目です");
}

// One item in a dialog of its own: the text typed, whether Enter closed the dialog, and the tip shown.
struct Refusal {
    const char* name;
    // Builds the item in a dialog made for that row alone, so nothing carries over from one case
    // to the next.
    std::function<Dialog::DialogItem*(DialogTemplate&)> make;
    std::wstring typed;
    bool accepted;
    std::wstring tip;  // empty: none
};

TEST_F(DialogItems, SubmitAcceptsOrRefusesWithTheTipUnderTheField) {
    // A function that returns a maker. The inner lambda captures the flag by value because it is
    // called long after this one has returned.
    const auto text = [](bool required) {
        return [required](DialogTemplate& d) { return d.addItem<Dialog::DialogItemText>(nullptr, L"", required); };
    };
    const auto requiredCombo = [](DialogTemplate& d) {
        auto* combo = d.addItem<Dialog::DialogItemComboBox>(L"候補", L"");
        // Unlike the text item, the combo box gets this flag through its member after it has been
        // added.
        combo->required = 1;
        return combo;
    };
    // Starts with "x" so that the empty text typed by the test is a real change.
    const auto optionalCombo = [](DialogTemplate& d) { return d.addItem<Dialog::DialogItemComboBox>(L"候補", L"x"); };
    const auto nameText = [](DialogTemplate& d) { return d.addItem<Dialog::DialogItemNameText>(L"名前", L""); };
    const auto nameCombo = [](DialogTemplate& d) { return d.addLabelComboBox(L""); };
    const auto folder = [](DialogTemplate& d) {
        return d.addItem<Dialog::DialogItemNameFolderComboBox>(L"ラベル", L"");
    };
    const auto frames = [](DialogTemplate& d) { return d.addItem<Dialog::DialogItemMoveFrameText>(L"移動", L""); };
    const auto integer = [](DialogTemplate& d) { return d.addItem<Dialog::DialogItemInteger>(L"値", 50, 1, 100); };
    // The widest range the item can hold, used to tell the last accepted value from the first one
    // beyond 32 bits on the upper side.
    const auto fullRange = [](DialogTemplate& d) {
        return d.addItem<Dialog::DialogItemInteger>(L"値", 0, INT32_MIN, INT32_MAX);
    };
    // The limits are printed as short as they go, so the tip reads "(-1 - 1.5)" and not "-1.0".
    const auto number = [](DialogTemplate& d) { return d.addNumber(L"値", 1.0, -1.0, 1.5); };
    const auto colour = [](DialogTemplate& d) {
        return d.addItem<Dialog::DialogItemColor>(L"色", std::array<float, 4>{0, 0, 0, 0});
    };
    const std::wstring badName = L"使用できない文字が含まれています   \\ / :*? \"'<>|%=,.";
    // The same wording without the backslash, because a folder name may use it to divide two
    // levels, as in "a\b".
    const std::wstring badFolder = L"使用できない文字が含まれています   / :*? \"'<>|%=,.";
    // Some rows aim at a particular slip. 4294967338 is 2^32 + 42: cut to 32 bits it would be 42
    // and pass the range 1 - 100. "nan" and "1e999" can be read by the standard conversions, as no
    // number and as infinity, yet neither lies in a range. "42abc" passes because the leading
    // number counts, while "abc" has none. The two rows of 100000 nines differ only in their last
    // letter, so the form decides and not the length.
    const Refusal cases[] = {
        {"required text empty", text(true), L"", false, L"必須項目です"},
        {"optional text empty", text(false), L"", true, L""},
        {"required combo box empty", requiredCombo, L"", false, L"必須項目です"},
        {"optional combo box empty", optionalCombo, L"", true, L""},
        {"name with full stop", nameText, L"a.b", false, badName},
        {"name with comma", nameText, L"a,b", false, badName},
        {"plain name", nameText, L"素材", true, L""},
        {"empty label passes the name check", nameCombo, L"", true, L""},
        {"label with slash", nameCombo, L"a/b", false, badName},
        {"two folder levels", folder, L"a\\b", true, L""},
        {"folder starting with a backslash", folder, L"\\a", false, L"フォーマットが正しくありません"},
        {"folder ending with a backslash", folder, L"a\\", false, L"フォーマットが正しくありません"},
        {"folder with a double backslash", folder, L"a\\\\b", false, L"フォーマットが正しくありません"},
        {"folder with a slash", folder, L"a/b", false, badFolder},
        {"seconds", frames, L"12", true, L""},
        {"decimal seconds", frames, L"1.5", true, L""},
        {"frames", frames, L"30f", true, L""},
        {"leading full stop", frames, L".5", false, L"値が不正です"},
        {"trailing full stop", frames, L"5.", false, L"値が不正です"},
        {"two full stops", frames, L"1.2.3", false, L"値が不正です"},
        {"f alone", frames, L"f", false, L"値が不正です"},
        {"very long frame count", frames, std::wstring(100000, L'9') + L"f", true, L""},
        {"very long text of another form", frames, std::wstring(100000, L'9') + L"x", false, L"値が不正です"},
        {"integer below the range", integer, L"0", false, L"値が不正です (1 - 100)"},
        {"integer in range with blanks", integer, L" 42 ", true, L""},
        {"integer followed by letters", integer, L"42abc", true, L""},
        {"integer of letters only", integer, L"abc", false, L"値が不正です (1 - 100)"},
        {"integer beyond 32 bits", integer, L"4294967338", false, L"値が不正です (1 - 100)"},
        {"lowest 32-bit integer", fullRange, L"-2147483648", true, L""},
        {"just above 32 bits", fullRange, L"2147483648", false, L"値が不正です (-2147483648 - 2147483647)"},
        {"minus sign alone", fullRange, L"-", false, L"値が不正です (-2147483648 - 2147483647)"},
        {"number in range", number, L"-0.5", true, L""},
        {"number followed by letters", number, L" 1.2x", true, L""},
        {"number of letters only", number, L"x1", false, L"値が不正です (-1 - 1.5)"},
        {"number that is no number", number, L"nan", false, L"値が不正です (-1 - 1.5)"},
        {"number beyond a double", number, L"1e999", false, L"値が不正です (-1 - 1.5)"},
        {"number above the range", number, L"2", false, L"値が不正です (-1 - 1.5)"},
        {"colour of six digits", colour, L"ff8000", true, L""},
        {"colour of four digits", colour, L"ff80", false, L"値が不正です"},
        {"colour with alpha", colour, L"ff800080", false, L"値が不正です"},
        {"colour with a non-digit", colour, L"ff80g0", false, L"値が不正です"},
    };
    for (const Refusal& test : cases) {
        SCOPED_TRACE(test.name);
        // The tip window is shared between dialogs. A tip left from the previous row would
        // otherwise be read as this row's.
        Window::ToolTips::hide();
        DialogTemplate dialog;
        dialog.title = L"検証";
        dialog.mode = DialogTemplate::NeverOk;
        Dialog::DialogItem* item = test.make(dialog);
        bool closedByEnter = false;
        std::wstring tip;
        bool tipUnderField = false;
        run(dialog, [&](Ui::ControlHandle handle) {
            // Setting the text goes round the filtering of typed keys, so letters reach even a
            // digits-only field and the check on submit has to catch them.
            Ui::setControlText(item->control, test.typed);
            Ui::Testing::pressKey(Vk::Return);
            // The dialog window is gone once Enter has been accepted. After a refusal it is still
            // visible.
            closedByEnter = !Ui::isControlVisible(handle);
            if (Window::ToolTips::isVisible()) tip = Window::ToolTips::text();
            // Shown for 3000 ms at the field's lower left corner, one pixel below it.
            const Ui::Rect field = Ui::controlScreenRect(item->control);
            const Ui::Rect shown = Ui::toolTipWindowRect();
            tipUnderField =
                Window::ToolTips::time() == 3000 && shown.x == field.x && shown.y == field.y + field.height + 1;
        });
        EXPECT_EQ(closedByEnter, test.accepted);
        EXPECT_EQ(tip, test.tip);
        // The position is compared for refusals only. An accepted row shows no tip whose place
        // could matter.
        if (!test.accepted) {
            EXPECT_TRUE(tipUnderField);
        }
    }
}

// validateName is called directly with the item to show the tip under, so Enter and submit play no
// part. An empty name passes, which leaves it to the required flag to forbid one.
TEST_F(DialogItems, TheNameCheckOnItsOwnShowsWhyItRefusesUnderTheItem) {
    // A dialog that checks a name of its own (not the item's submit) gets the same refusal under the item.
    DialogTemplate dialog;
    dialog.title = L"名前";
    auto* combo = dialog.addLabelComboBox(L"");
    // One result per name, kept until the dialog has closed and then compared outside the
    // callback.
    struct Check {
        std::wstring name;
        bool passed;
        std::wstring tip;  // empty: none
        bool underField;
    };
    std::vector<Check> checks;
    run(dialog, [&](Ui::ControlHandle) {
        for (const wchar_t* name : {L"", L"素材", L"a=b"}) {
            Window::ToolTips::hide();
            // The call inside the braces raises the tip, so the tip has to be read after this
            // line.
            Check check{name, Dialog::DialogItemNameText::validateName(*combo, name), L"", false};
            if (Window::ToolTips::isVisible()) check.tip = Window::ToolTips::text();
            const Ui::Rect field = Ui::controlScreenRect(combo->control);
            const Ui::Rect shown = Ui::toolTipWindowRect();
            check.underField = shown.x == field.x && shown.y == field.y + field.height + 1;
            checks.push_back(check);
        }
    });
    // Without this, a callback that did not run would leave the vector empty and the loop below
    // would pass without checking anything.
    ASSERT_EQ(checks.size(), 3u);
    for (const Check& check : checks) {
        SCOPED_TRACE(testing::PrintToString(check.name));
        // The equals sign is one of the characters listed in the tip. The other two names contain
        // none of them.
        const bool refused = check.name == L"a=b";
        EXPECT_EQ(check.passed, !refused);
        EXPECT_EQ(check.tip, refused ? L"使用できない文字が含まれています   \\ / :*? \"'<>|%=,." : L"");
        if (refused) {
            EXPECT_TRUE(check.underField);
        }
    }
}

TEST_F(DialogItems, TypedValuesLandInTheirFields) {
    // The accepted values as read: the colour as orange, the integer and the number as the numbers their
    // texts begin with.
    DialogTemplate dialog;
    dialog.title = L"値";
    auto* colour = dialog.addItem<Dialog::DialogItemColor>(L"色", std::array<float, 4>{0, 0, 0, 0});
    auto* integer = dialog.addItem<Dialog::DialogItemInteger>(L"値", 50, 1, 100);
    auto* number = dialog.addNumber(L"数", 0.0, 0.0, 10.0);
    auto* seconds = dialog.addNumber(L"秒", 0.0, 0.0, 10.0);
    bool ok = run(dialog, [&](Ui::ControlHandle) {
        // Capital hex digits are read like small ones.
        Ui::setControlText(colour->control, L"FF8000");
        // The reading skips the blank in front and stops at the first character that is no digit,
        // which gives 42.
        Ui::setControlText(integer->control, L" 42 frames");
        // Exponents are understood: 1e-1 is 0.1, compared below with a small tolerance because 0.1
        // has no exact binary form.
        Ui::setControlText(number->control, L"1e-1");
        // A unit typed straight after the number ends it just as a blank would.
        Ui::setControlText(seconds->control, L" 2.5秒");
        Ui::Testing::clickControl(dialog.okButton);
    });
    ASSERT_TRUE(ok);
    // 80 in hex is 128, hence 128 / 255. The alpha was 0 before and becomes 1, because six digits
    // stand for an opaque colour.
    EXPECT_EQ(colour->color, (std::array<float, 4>{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
    EXPECT_EQ(integer->value, 42);
    EXPECT_DOUBLE_EQ(number->value, 0.1);
    EXPECT_DOUBLE_EQ(seconds->value, 2.5);
}

TEST_F(DialogItems, AnOptionalImageSizeTakesEmptyFieldsAsZeroAndARequiredOneRefusesThem) {
    // The optional pass comes first. This loop does not hide tips itself, so the pass that expects
    // none has to run before the one that raises one.
    for (const bool required : {false, true}) {
        SCOPED_TRACE(required);
        DialogTemplate dialog;
        dialog.title = L"サイズ";
        auto* size = dialog.addItem<Dialog::DialogItemImageSize>(L"出力", 0, 0);
        size->required = required ? 1 : 0;
        size->widthCueBanner = L"1920";
        // "?" matches neither expected width, so a callback that did not run is noticed in the
        // optional pass too, where the field is to be empty.
        std::wstring shownWidth = L"?", cue, tip;
        const bool ok = run(dialog, [&](Ui::ControlHandle) {
            shownWidth = Ui::controlText(size->widthControl);
            cue = Ui::cueBanner(size->widthControl);
            // Both fields are emptied in both passes, so the required flag alone decides between
            // acceptance and refusal.
            Ui::setControlText(size->widthControl, L"");
            Ui::setControlText(size->heightControl, L"");
            Ui::Testing::pressKey(Vk::Return);
            if (Window::ToolTips::isVisible()) tip = Window::ToolTips::text();
        });
        // A refused Enter leaves the dialog unaccepted when the callback ends, and run then
        // returns false.
        EXPECT_EQ(ok, !required);
        // The same size of 0 is shown in two ways: an optional item leaves the field blank so that
        // its cue can be seen, a required one writes "0" and drops the cue.
        EXPECT_EQ(shownWidth, required ? L"0" : L"");
        EXPECT_EQ(cue, required ? L"" : L"1920");
        EXPECT_EQ(tip, required ? L"値が不正です (32 - 16384)" : L"");
        if (!required) {
            EXPECT_EQ(size->sizeWidth, 0);
        }
    }
}

// Walks one field through a chain of key presses and notes the stored code and the focus after
// each. The later steps build on the code left by the earlier ones, so their order matters.
TEST_F(DialogItems, TheKeyCodeFieldTakesTheNextKeyWithItsModifiers) {
    DialogTemplate dialog;
    dialog.title = L"キー";
    // The text takes the focus first, so the field shows its key until it is entered.
    dialog.addItem<Dialog::DialogItemText>(L"名前", L"", false);
    auto* key = dialog.addItem<Dialog::DialogItemKeyCode>(L"キー", 0x70);
    std::wstring shown, whileFocused, cue, afterEscape, afterClick;
    std::vector<std::uint32_t> codes;
    std::vector<Ui::ControlHandle> focus;
    // Notes the item's own keyCode, which changes as soon as the key is pressed and does not wait
    // for the OK button.
    const auto press = [&](std::uint32_t virtualKey, bool shift, bool ctrl, bool alt) {
        Ui::Testing::pressKey(virtualKey, shift, ctrl, alt);
        codes.push_back(key->keyCode);
        focus.push_back(Ui::focusedControl());
    };
    const bool ok = run(dialog, [&](Ui::ControlHandle) {
        shown = Ui::controlText(key->control);
        Ui::setControlFocus(key->control);
        whileFocused = Ui::controlText(key->control);
        cue = Ui::cueBanner(key->control);
        // Shift and Ctrl with A: the expected code 0x41 | 0x6000 holds the key in the low byte and
        // the modifiers above it.
        press('A', true, true, false);
        // Enter and Tab are keys for the field, not for the dialog; a modifier alone is no key.
        press(Vk::Return, false, false, false);
        press(Vk::Tab, false, false, false);
        press(Vk::Shift, true, false, false);
        press('F', false, false, true);
        // Ends the input without being stored: the code stays at Alt+F and the focus goes to no
        // control.
        press(Vk::Escape, false, false, false);
        afterEscape = Ui::controlText(key->control);
        // A left click ends the input as well and leaves the key as it was.
        Ui::setControlFocus(key->control);
        Ui::Testing::clickControl(key->control);
        // The click does not go through press, so it adds to the focus list but not to the codes.
        focus.push_back(Ui::focusedControl());
        afterClick = Ui::controlText(key->control);
        // The menu key has no name: the field then holds no key.
        Ui::setControlFocus(key->control);
        press(Vk::Apps, false, false, false);
        Ui::Testing::clickControl(dialog.okButton);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(shown, Window::Shortcut::getCodeName(0x70));
    EXPECT_EQ(whileFocused, L"");
    EXPECT_EQ(cue, L"キーを入力してください");
    // 'F' is 0x46, and with the bit for Alt the code is 0x1046.
    const std::uint32_t altF = 'F' | 0x1000;
    // The fourth entry repeats Tab because Shift alone changed nothing, the sixth repeats Alt+F
    // because of Escape, and the last is the menu key's 0.
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{0x41 | 0x6000, Vk::Return, Vk::Tab, Vk::Tab, altF, altF, 0}));
    const Ui::ControlHandle field = key->control;
    // Eight entries for seven codes: five presses that keep the focus, then Escape, then the
    // click, and at the end the menu key, which clears the code but stays in the field.
    EXPECT_EQ(focus, (std::vector<Ui::ControlHandle>{field, field, field, field, field, 0, 0, field}));
    EXPECT_EQ(afterEscape, Window::Shortcut::getCodeName(altF));
    EXPECT_EQ(afterClick, Window::Shortcut::getCodeName(altF));
    EXPECT_EQ(key->keyCode, 0u);
}

// In one pass the field holds the focus and is blank for input; in the other the text item holds
// it and the key is shown by name. The right click has to end both the same way: no key, no text,
// no focus.
TEST_F(DialogItems, ARightClickClearsTheKeyAndTheFieldShowsItWithOrWithoutTheFocus) {
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused);
        DialogTemplate dialog;
        dialog.title = L"キー";
        dialog.addItem<Dialog::DialogItemText>(L"名前", L"", false);
        auto* key = dialog.addItem<Dialog::DialogItemKeyCode>(L"キー", 0x70);
        std::wstring before, after;
        // Starts at 1 because 0 is the expected answer.
        Ui::ControlHandle focusAfter = 1;
        const bool ok = run(dialog, [&](Ui::ControlHandle) {
            if (focused) Ui::setControlFocus(key->control);
            before = Ui::controlText(key->control);
            // The last argument selects the right button. A left click would keep the key.
            Ui::Testing::clickControl(key->control, -1, -1, true);
            after = Ui::controlText(key->control);
            focusAfter = Ui::focusedControl();
            Ui::Testing::clickControl(dialog.okButton);
        });
        ASSERT_TRUE(ok);
        EXPECT_EQ(before, focused ? L"" : L"F1");
        EXPECT_EQ(key->keyCode, 0u);
        EXPECT_EQ(after, L"");
        EXPECT_EQ(focusAfter, 0u);
    }
}

TEST_F(DialogItems, AKeyWithoutANameClearsTheCode) {
    // The item is used without a dialog, so setKey has to work before a control has been made for
    // it.
    Dialog::DialogItemKeyCode item(L"キー", 0x41);
    // The old code 0x41 must not survive a key that cannot be named, or the item would hold a key
    // the user did not press.
    item.setKey(0xFF, false, false, false);
    EXPECT_EQ(item.keyCode, 0u);
}

TEST_F(DialogItems, TheReadOnlyTextScrollsByWheelNotchesAndAStaticMeasuresItsText) {
    DialogTemplate dialog;
    dialog.title = L"説明";
    std::wstring lines;
    // Forty lines are far more than fit into a height of 60, so there is something to scroll.
    for (int i = 0; i < 40; ++i) lines += L"行 " + std::to_wstring(i) + L"\n";
    auto* readOnly = dialog.addItem<Dialog::DialogItemStaticText>(nullptr, lines);
    readOnly->height = 60;
    auto* framed = dialog.addStatic(L"枠付き");
    // Set before the dialog opens, because the size measured for the static takes the border into
    // account.
    framed->extraStyle = Ui::StyleBorder;
    int afterDown = -1, afterUp = -1;
    run(dialog, [&](Ui::ControlHandle) {
        // A notch is 120, so -240 is two notches down. At one line a notch the first visible line
        // becomes 2, and the single notch up brings it back to 1.
        Ui::Testing::wheel(readOnly->control, -240);
        afterDown = Ui::firstVisibleLine(readOnly->control);
        Ui::Testing::wheel(readOnly->control, 120);
        afterUp = Ui::firstVisibleLine(readOnly->control);
    });
    EXPECT_EQ(afterDown, 2);
    EXPECT_EQ(afterUp, 1);
    int w = 0, h = 0;
    Ui::measureText(L"枠付き", false, w, h);
    EXPECT_EQ(framed->width, w);
    // The border adds 8 to the height. The width stays that of the bare text.
    EXPECT_EQ(framed->height, h + 8);
}

// Counts the lines in a picture of the dialog. The first line holds sixty words, much wider than
// the field, so wrapping would show up as more bands of text than the two expected.
TEST_F(DialogItems, TheReadOnlyTextKeepsALongLineOnOneLine) {
    // A long line runs on to the right: the text shows as many lines as it has line breaks, not more.
    DialogTemplate dialog;
    dialog.title = L"説明";
    std::wstring text;
    for (int i = 0; i < 60; ++i) text += L"word" + std::to_wstring(i) + L" ";
    text += L"\nend";
    auto* readOnly = dialog.addItem<Dialog::DialogItemStaticText>(nullptr, text);
    // High enough for several lines, so that wrapped ones would be seen and counted.
    readOnly->height = 200;
    Ui::Rect cell;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    run(dialog, [&](Ui::ControlHandle handle) {
        cell = Ui::controlRect(readOnly->control);
        pixels = Ui::Testing::grabDialog(handle, &width, &height);
    });
    // The pixel vector is indexed without a check below, so the field has to lie inside the
    // picture before any pixel is read.
    ASSERT_GE(width, cell.x + cell.width);
    ASSERT_GE(height, cell.y + cell.height);
    const auto dark = [&](int x, int y) {
        const std::uint32_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        // The three colour channels add up to less than 3 * 128 = 384, that is, the pixel is
        // darker than middle grey on average.
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x80;
    };
    // Runs of rows with text in them, above the bottom where a sideways scroll bar may stand.
    int bands = 0;
    bool inBand = false;
    // The first 4 pixels at the top and the left are left out so that the field's edge is not
    // counted as text.
    for (int y = cell.y + 4; y < cell.y + cell.height - 40; ++y) {
        bool ink = false;
        // Stops at the first dark pixel, since one is enough to mark the row.
        for (int x = cell.x + 4; x < cell.x + cell.width - 24 && !ink; ++x) ink = dark(x, y);
        // A band is counted where it begins. The rows that follow belong to it until one without
        // ink ends it.
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    // One line break in the text makes two lines.
    EXPECT_EQ(bands, 2);
}

TEST_F(DialogItems, TheReadOnlyTextDropsItsSelectionWhenItTakesTheFocus) {
    DialogTemplate dialog;
    dialog.title = L"説明";
    auto* text = dialog.addItem<Dialog::DialogItemText>(L"名前", L"", false);
    auto* readOnly = dialog.addItem<Dialog::DialogItemStaticText>(L"説明", L"abc def");
    std::wstring copiedOnEntry, copiedSelected;
    Ui::ControlHandle entered = 0;
    run(dialog, [&](Ui::ControlHandle handle) {
        // Puts "none" on the clipboard before Ctrl+C, so an unchanged "none" means that nothing
        // was selected, and "?" that no text was there at all. The checks are EXPECT because the
        // fatal ASSERT macros cannot be used in a function that returns a value.
        const auto copy = [&] {
            EXPECT_TRUE(Ui::Clipboard::open(handle));
            Ui::Clipboard::setText(L"none");
            Ui::Clipboard::close();
            Ui::Testing::pressKey('C', false, true);
            EXPECT_TRUE(Ui::Clipboard::open(handle));
            const std::optional<std::wstring> copied = Ui::Clipboard::text();
            Ui::Clipboard::close();
            return copied.value_or(L"?");
        };
        // Selects the text before the field has the focus, so that there is a selection to drop on
        // entry.
        Ui::selectAll(readOnly->control, true);
        Ui::setControlFocus(text->control);
        // Tab goes on to the next item. The focus thus arrives by the keyboard, the way a user
        // would bring it.
        Ui::Testing::pressKey(Vk::Tab);
        entered = Ui::focusedControl();
        copiedOnEntry = copy();
        // Selected while it holds the focus, the text is copied as usual.
        Ui::selectAll(readOnly->control, true);
        copiedSelected = copy();
    });
    EXPECT_EQ(entered, readOnly->control);
    EXPECT_EQ(copiedOnEntry, L"none");
    EXPECT_EQ(copiedSelected, L"abc def");
}

TEST_F(DialogItems, AStaticShowsMarkupInItsTextAsTheCharactersTheyAre) {
    // Names from a package file stand in statics: whatever they hold is shown as typed, as wide as measured,
    // never read as markup (which would hide "<b></b>" and shorten "&lt;" to one character).
    for (const std::wstring text : {L"<b></b>", L"x &lt; y", L"<img src=\"/none.png\">", L"<u>名前</u>"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        DialogTemplate dialog;
        dialog.title = L"表示";
        auto* shown = dialog.addStatic(L"", text);
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        Ui::Rect cell;
        run(dialog, [&](Ui::ControlHandle handle) {
            cell = Ui::controlRect(shown->control);
            pixels = Ui::Testing::grabDialog(handle, &width, &height);
        });
        ASSERT_GE(width, cell.x + cell.width);
        ASSERT_GE(height, cell.y + cell.height);
        const auto at = [&](int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
        // The top right corner of the cell serves as the background, which holds as long as the
        // text neither fills the width nor touches that corner.
        const std::uint32_t background = at(cell.x + cell.width - 1, cell.y);
        // Stays -1 when nothing is drawn, which makes the width below 0. That is what "<b></b>"
        // read as markup would give.
        int inkRight = -1;
        // Looks for the rightmost column with a pixel that differs from the background, counted
        // from the cell's left edge.
        for (int y = cell.y; y < cell.y + cell.height; ++y)
            for (int x = cell.x; x < cell.x + cell.width; ++x)
                if (at(x, y) != background) inkRight = std::max(inkRight, x - cell.x);
        // The last column plus one is the width. The 4 pixels of tolerance allow for the space a
        // glyph leaves at its side.
        EXPECT_NEAR(inkRight + 1, textWidth(text), 4);
    }
}

// The items are checked from top to bottom with y as a running position. A change in the height of
// one item moves every expectation after it.
TEST_F(DialogItems, CompoundItemsShareTheirCellAsLaidOut) {
    // No labels: every cell starts at x 12 and is 300 wide; rows follow each other 6 pixels apart.
    const int row = rowHeight();
    DialogTemplate dialog;
    dialog.title = L"配置";
    auto* separator = dialog.addSeparator();
    auto* file = dialog.addItem<Dialog::DialogItemFile>(nullptr, L"/a.png", false);
    file->buttonText = L"参照";
    int browsed = 0;
    // The button added without a text lends its command to the browse button through this id.
    // Clicking file->button then runs the counter.
    file->buttonId = dialog.addButton(nullptr, [&] { ++browsed; });
    auto* colour = dialog.addItem<Dialog::DialogItemColor>(nullptr, std::array<float, 4>{1.0f, 0.5f, 0.0f, 1.0f});
    auto* size = dialog.addItem<Dialog::DialogItemImageSize>(nullptr, 640, 480);
    auto* pictured = dialog.addStatic(L"", L"注意書き");
    // 256 pixels of one colour, matching the 16 x 16 given by iconPixels.
    pictured->icon = std::vector<std::uint32_t>(16 * 16, 0xFFFF0000u);
    pictured->iconPixels = 16;
    pictured->iconScale = 2.0f;
    auto* answer = dialog.addConfirmButton(L"はい", L"いいえ");
    Ui::Rect line, fileEdit, browse, colourEdit, swatch, widthEdit, heightEdit, icon, caption, yes, no;
    std::wstring yesFont, noFont, plainFont;
    run(dialog, [&](Ui::ControlHandle) {
        line = Ui::controlRect(separator->control);
        fileEdit = Ui::controlRect(file->control);
        browse = Ui::controlRect(file->button);
        colourEdit = Ui::controlRect(colour->control);
        swatch = Ui::controlRect(colour->swatch);
        widthEdit = Ui::controlRect(size->widthControl);
        heightEdit = Ui::controlRect(size->heightControl);
        icon = Ui::controlRect(pictured->iconControl);
        caption = Ui::controlRect(pictured->control);
        yes = Ui::controlRect(answer->control);
        no = Ui::controlRect(answer->cancelButton);
        yesFont = Ui::Testing::controlFontName(answer->control);
        noFont = Ui::Testing::controlFontName(answer->cancelButton);
        plainFont = Ui::Testing::controlFontName(file->control);
        Ui::Testing::clickControl(file->button);
        // Closes the dialog. The rectangles and font names have been copied out by then.
        Ui::Testing::pressKey(Vk::Escape);
    });
    int y = 12;
    // The separator: 2 pixels in the middle of its standard row.
    expectRect(line, 12, y + row / 2, 300, 2);
    y += row + 6;
    // The browse button (its text + 32 wide) takes the right end; its click is the text-less record's command.
    const int buttonWidth = textWidth(L"参照") + 32;
    EXPECT_EQ(file->buttonWidth, static_cast<std::uint32_t>(buttonWidth));
    // The edit ends exactly where the button begins, with no gap between them.
    expectRect(fileEdit, 12, y, 300 - buttonWidth, row);
    expectRect(browse, 12 + 300 - buttonWidth, y, buttonWidth, row);
    EXPECT_EQ(browsed, 1);
    y += row + 6;
    // The colour's swatch is a row-high square at the right end, 4 pixels after its edit.
    expectRect(colourEdit, 12, y, 300 - row - 4, row);
    expectRect(swatch, 12 + 300 - row, y, row, row);
    y += row + 6;
    // Two halves 4 pixels apart.
    const int half = (300 - 4) / 2;
    expectRect(widthEdit, 12, y, half, row);
    expectRect(heightEdit, 12 + half + 4, y, half, row);
    y += row + 6;
    // The icon is the text height times its scale; the text moves right of it and keeps the whole cell width.
    int w = 0, h = 0;
    Ui::measureText(L"注意書き", false, w, h);
    // The drawn size follows the text height and not the 16 pixels of the picture: a text 15 high
    // gives an icon of 30.
    const int iconSize = static_cast<int>(std::lround(h * 2.0));
    EXPECT_EQ(pictured->height, std::max(h, iconSize));
    expectRect(icon, 12, y, iconSize, iconSize);
    // Since the width is not reduced, this rectangle reaches past the cell's right end by the
    // icon's size plus 6.
    expectRect(caption, 12 + iconSize + 6, y, 300, std::max(h, iconSize));
    y += pictured->height + 6;
    // The answer halves: the confirm half at the left, the cancel half at the right end, both bold.
    const int cancelWidth = textWidth(L"いいえ") + 32;
    // The confirm half gives up two cancel widths, one for the button and one for the gap. With a
    // cancel width of 80 it runs from 12 to 152 and the cancel button from 232 to 312.
    expectRect(yes, 12, y, 300 - 2 * cancelWidth, answer->height);
    expectRect(no, 12 + 300 - cancelWidth, y, cancelWidth, answer->height);
    EXPECT_EQ(yesFont, noFont);
    // Compared with an ordinary field's font, so that two equal but plain fonts do not pass.
    EXPECT_NE(yesFont, plainFont);
}

TEST_F(DialogItems, AMarginMakesNoControlButGivesTheDialogAnOkButton) {
    for (const bool margin : {false, true}) {
        SCOPED_TRACE(margin);
        DialogTemplate dialog;
        dialog.title = L"余白";
        auto* text = dialog.addItem<Dialog::DialogItemText>(L"名前", L"", false);
        // Null in the pass without a margin, which is why the check on the item below depends on
        // it.
        Dialog::DialogItem* gap = margin ? dialog.addMargin(2) : nullptr;
        std::vector<Ui::ControlHandle> made;
        Ui::ControlHandle ok = 0;
        run(dialog, [&](Ui::ControlHandle handle) {
            made = Ui::Testing::childControls(handle);
            ok = dialog.okButton;
        });
        if (gap) {
            EXPECT_EQ(gap->control, 0u);
        }
        // The text's label and field, and the OK button only where the margin made a second row.
        std::vector<Ui::ControlHandle> expected{dialog.labelControls.at(0), text->control};
        if (margin) expected.push_back(ok);
        EXPECT_EQ(ok != 0, margin);
        EXPECT_EQ(made, expected);
    }
}

TEST_F(DialogItems, DialogTextsAreTranslatedButTheUsersValuesAreNot) {
    ::Test::TestLanguage language(
        "[Dialog]\n題=Title\n名前=Name\n有効=On\nする=Yes\nしない=No\n候補=Choice\n"
        "説明文=Note\nOK=Okay\n注意=Mind\n入力=Type\n読取=Read\n押す=Push\n");
    ASSERT_TRUE(Translate::translationActive);
    DialogTemplate dialog;
    dialog.title = L"題";
    dialog.message = L"注意";
    // The same word is used as label and as value, and the table has an entry for it. The label
    // has to become "Name" while the value stays.
    auto* text = dialog.addItem<Dialog::DialogItemText>(L"名前", L"名前", false);
    text->cueBanner = L"入力";
    auto* check = dialog.addItem<Dialog::DialogItemCheckBox>(L" ", L"有効", true);
    auto* list = dialog.addListBox(L"候補", 0);
    list->addString(L"しない");
    list->addString(L"する");
    // "する" is in the table as well. As a list box entry above it turns into "Yes", but as the
    // user's text and as a combo box entry it stays.
    auto* combo = dialog.addItem<Dialog::DialogItemComboBox>(L"候補", L"する");
    combo->list = {L"する"};
    auto* note = dialog.addStatic(L"説明文");
    // The table holds an entry for this text too, so its unchanged appearance shows that it is not
    // looked up.
    auto* readOnly = dialog.addItem<Dialog::DialogItemStaticText>(nullptr, L"読取");
    dialog.addButton(L"押す", [] {});
    std::vector<std::wstring> shown, labels, entries, comboEntries;
    run(dialog, [&](Ui::ControlHandle handle) {
        for (Ui::ControlHandle label : dialog.labelControls) labels.push_back(Ui::controlText(label));
        entries = Ui::comboItems(list->control);
        comboEntries = Ui::comboItems(combo->control);
        shown = {Ui::dialogTitle(handle),
                 Ui::controlText(text->control),
                 Ui::cueBanner(text->control),
                 Ui::controlText(check->control),
                 Ui::controlText(combo->control),
                 Ui::controlText(note->control),
                 Ui::controlText(readOnly->control),
                 Ui::controlText(dialog.messageStatic),
                 Ui::controlText(dialog.buttonControls.at(0)),
                 Ui::controlText(dialog.okButton)};
    });
    // The blank label has no entry in the table and comes through as it is.
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Name", L" ", L"Choice", L"Choice", L" "}));
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"No", L"Yes"}));
    // What the user or the dialog's data gave stays as it is: the text, the combo box's own list, the note.
    EXPECT_EQ(comboEntries, (std::vector<std::wstring>{L"する"}));
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Title", L"名前", L"Type", L"On", L"する", L"Note", L"読取", L"Mind",
                                                L"Push", L"Okay"}));
}

TEST_F(DialogItems, TypedKeysAndClicksReachTheFieldsAsEachAllowsThem) {
    // Fields of a range without negatives and the image size take digits only: letters and signs typed
    // into them are dropped. A click ticks a box unless it is disabled; the arrow keys pick a list entry.
    DialogTemplate dialog;
    dialog.title = L"入力";
    auto* integer = dialog.addItem<Dialog::DialogItemInteger>(L"整数", 5, 0, 100);
    auto* size = dialog.addItem<Dialog::DialogItemImageSize>(L"解像度", 640, 480);
    auto* check = dialog.addItem<Dialog::DialogItemCheckBox>(L" ", L"有効", false);
    auto* off = dialog.addItem<Dialog::DialogItemCheckBox>(L" ", L"無効", true);
    off->enabled = 0;
    auto* list = dialog.addListBox(L"選択", 0);
    list->addString(L"a");
    list->addString(L"b");
    auto* number = dialog.addNumber(L"数", 1.0, 0.0, 10.0);
    std::vector<std::wstring> texts;
    const bool ok = run(dialog, [&](Ui::ControlHandle) {
        Ui::setControlFocus(integer->control);
        Ui::selectAll(integer->control, true);
        // The letter and the sign are dropped one by one and the digits around them join to "42".
        Ui::Testing::typeText(L"4a-2");
        texts.push_back(Ui::controlText(integer->control));
        Ui::setControlFocus(size->widthControl);
        Ui::selectAll(size->widthControl, true);
        // A size cannot be negative, so the sign is lost and "1280" remains.
        Ui::Testing::typeText(L"-1280");
        texts.push_back(Ui::controlText(size->widthControl));
        Ui::Testing::clickControl(check->control);
        // The box starts ticked and disabled. If the click reached it, ticked would read 0 at the
        // end.
        Ui::Testing::clickControl(off->control);
        Ui::setControlFocus(list->control);
        // One step down from the first entry, which selects "b".
        Ui::Testing::pressKey(Vk::Down);
        texts.push_back(Ui::controlText(list->control));
        Ui::setControlFocus(number->control);
        Ui::selectAll(number->control, true);
        // The full stop gets through here: a number field is not limited to digits.
        Ui::Testing::typeText(L"2.5");
        Ui::Testing::clickControl(dialog.okButton);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"42", L"1280", L"b"}));
    EXPECT_EQ(integer->value, 42);
    EXPECT_EQ(size->sizeWidth, 1280);
    EXPECT_EQ(check->ticked, 1);
    EXPECT_EQ(off->ticked, 1);
    EXPECT_EQ(list->selected, 1);
    EXPECT_EQ(number->value, 2.5);
}

TEST_F(DialogItems, EscapeInTheKeyCodeFieldEndsTheInputAndTheNextEscapeCancelsTheDialog) {
    DialogTemplate dialog;
    dialog.title = L"キー";
    auto* text = dialog.addItem<Dialog::DialogItemText>(L"名前", L"元", false);
    auto* key = dialog.addItem<Dialog::DialogItemKeyCode>(L"キー", 0x70);
    bool openAfterFirst = false, closedAfterSecond = false;
    const bool ok = run(dialog, [&](Ui::ControlHandle handle) {
        // No focus is set first: the first item has it when the dialog opens. The typed text must
        // not show up in the item after the cancel.
        Ui::Testing::typeText(L"新");
        Ui::setControlFocus(key->control);
        // Without modifiers the code is the bare key, 0x42.
        Ui::Testing::pressKey('B');
        Ui::Testing::pressKey(Vk::Escape);
        // Checked between the two presses, since the first Escape belongs to the field and only
        // the second reaches the dialog.
        openAfterFirst = Ui::isControlVisible(handle);
        Ui::Testing::pressKey(Vk::Escape);
        closedAfterSecond = !Ui::isControlVisible(handle);
    });
    EXPECT_TRUE(openAfterFirst);
    EXPECT_TRUE(closedAfterSecond);
    EXPECT_FALSE(ok);
    // A cancelled dialog reads nothing back; the key field's own value is what was pressed into it.
    EXPECT_EQ(text->text, L"元");
    EXPECT_EQ(key->keyCode, 0x42u);
}

TEST_F(DialogItems, RefusalsAreWordedThroughTheMessageTableAndTheirDetailStaysAsItIs) {
    // The Dialog table's wording of the same text is not the one a refusal shows.
    ::Test::TestLanguage language(
        "[Message]\n必須項目です=Required\n値が不正です=Invalid\n使用できない文字が含まれています=Bad characters\n"
        "フォーマットが正しくありません=Bad format\n[Dialog]\n必須項目です=Dialog wording\n");
    ASSERT_TRUE(Translate::translationActive);
    // Each pair holds a maker and the full tip expected. Apart from the colour, the items start
    // with a value that is refused as it stands, so Enter is enough.
    const std::pair<std::function<Dialog::DialogItem*(DialogTemplate&)>, std::wstring> cases[] = {
        {[](DialogTemplate& d) { return d.addItem<Dialog::DialogItemText>(nullptr, L"", true); }, L"Required"},
        {[](DialogTemplate& d) { return d.addItem<Dialog::DialogItemInteger>(nullptr, 0, 1, 100); },
         L"Invalid (1 - 100)"},
        {[](DialogTemplate& d) { return d.addItem<Dialog::DialogItemNameText>(nullptr, L"a.b"); },
         L"Bad characters   \\ / :*? \"'<>|%=,."},
        {[](DialogTemplate& d) { return d.addItem<Dialog::DialogItemNameFolderComboBox>(nullptr, L"\\a"); },
         L"Bad format"},
        {[](DialogTemplate& d) {
             return d.addItem<Dialog::DialogItemColor>(nullptr, std::array<float, 4>{0, 0, 0, 0});
         },
         L"Invalid"},
    };
    for (const auto& [make, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(expected));
        // Clears the tip of the previous case, which would otherwise be read if this one raised
        // none.
        Window::ToolTips::hide();
        DialogTemplate dialog;
        dialog.title = L"検証";
        Dialog::DialogItem* item = make(dialog);
        std::wstring tip;
        run(dialog, [&](Ui::ControlHandle) {
            // A colour is given as numbers and so cannot start out with a bad text. It has to be
            // typed in.
            if (dynamic_cast<Dialog::DialogItemColor*>(item)) Ui::setControlText(item->control, L"xyz");
            Ui::Testing::pressKey(Vk::Return);
            if (Window::ToolTips::isVisible()) tip = Window::ToolTips::text();
        });
        EXPECT_EQ(tip, expected);
    }
}

// Both ends belong to the range: 32 and 16384 pass, 31 and 16385 do not. Only one field is wrong
// in each refused pair, so the place of the tip tells which one was blamed.
TEST_F(DialogItems, AnImageSizeTakesBothEndsOfItsRangeAndRefusesOnePastThemUnderTheFieldAtFault) {
    struct Case {
        std::wstring width, height;
        bool accepted;
        bool underHeight;  // the refusal stands under the height field, not the width field
    };
    const Case cases[] = {
        {L"32", L"32", true, false},      {L"16384", L"16384", true, false}, {L"31", L"100", false, false},
        {L"16385", L"100", false, false}, {L"100", L"31", false, true},      {L"100", L"16385", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.width + L" x " + c.height));
        Window::ToolTips::hide();
        DialogTemplate dialog;
        dialog.title = L"サイズ";
        dialog.mode = DialogTemplate::NeverOk;
        auto* size = dialog.addItem<Dialog::DialogItemImageSize>(L"解像度", 640, 480);
        // A second field to press Enter from, so that a refusal that moved the focus to the size
        // would be noticed.
        auto* other = dialog.addItem<Dialog::DialogItemText>(L"名前", L"", false);
        std::wstring tip;
        bool underField = false;
        Ui::ControlHandle focus = 0;
        const bool ok = run(dialog, [&](Ui::ControlHandle) {
            Ui::setControlText(size->widthControl, c.width);
            Ui::setControlText(size->heightControl, c.height);
            // Enter from another field: a refusal leaves the focus there.
            Ui::setControlFocus(other->control);
            Ui::Testing::pressKey(Vk::Return);
            focus = Ui::focusedControl();
            if (Window::ToolTips::isVisible()) tip = Window::ToolTips::text();
            // Measures against the field that is expected to be at fault. The result is used for
            // refused pairs only.
            const Ui::Rect field = Ui::controlScreenRect(c.underHeight ? size->heightControl : size->widthControl);
            const Ui::Rect shown = Ui::toolTipWindowRect();
            underField = shown.x == field.x && shown.y == field.y + field.height + 1;
        });
        EXPECT_EQ(ok, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(size->sizeWidth, std::stoi(c.width));
            EXPECT_EQ(size->sizeHeight, std::stoi(c.height));
        } else {
            EXPECT_EQ(tip, L"値が不正です (32 - 16384)");
            EXPECT_TRUE(underField);
            EXPECT_EQ(focus, other->control);
        }
    }
}

// The fields that hold keys, digits or hex codes have the input method off, so those characters
// arrive directly. The text and the editable combo box need it for Japanese input.
TEST_F(DialogItems, KeyImageSizeAndColourFieldsTakeNoInputMethodWhileTextsDo) {
    DialogTemplate dialog;
    dialog.title = L"入力";
    auto* text = dialog.addItem<Dialog::DialogItemText>(L"名前", L"", false);
    auto* combo = dialog.addItem<Dialog::DialogItemComboBox>(L"候補", L"");
    auto* key = dialog.addItem<Dialog::DialogItemKeyCode>(L"キー", 0x41);
    auto* size = dialog.addItem<Dialog::DialogItemImageSize>(L"解像度", 640, 480);
    auto* colour = dialog.addItem<Dialog::DialogItemColor>(L"色", std::array<float, 4>{0, 0, 0, 0});
    std::vector<bool> ime;
    run(dialog, [&](Ui::ControlHandle) {
        for (Ui::ControlHandle control :
             {text->control, combo->control, key->control, size->widthControl, size->heightControl, colour->control})
            ime.push_back(Ui::isImeEnabled(control));
    });
    // In the order of the loop above: text and combo box on; key, width, height and colour off.
    EXPECT_EQ(ime, (std::vector<bool>{true, true, false, false, false, false}));
}

}  // namespace
