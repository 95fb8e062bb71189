// The dialog template: the layout from the measured font, the OK button and Enter rules by mode, the
// submit chain, button records and the hook, under the offscreen platform with scripted answers.

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/InstallFolder.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/dialog/DialogItems.h"
#include "window/dialog/DialogTestSupport.h"
#include "window/model/PopupMenu.h"

namespace {

using namespace DialogTest;
using Dialog::DialogTemplate;
using Kind = Ui::ControlKind;
namespace Vk = Ui::VirtualKey;

// An item that records its submits and answers as told.
class CountingItem : public Dialog::DialogItemText {
public:
    // The log is held by reference and the list behind it is shared by several items, so the
    // vector has to outlive each item. The test declares it before the dialog for that reason. The
    // null label gives these items no label column.
    CountingItem(bool accept, std::vector<int>& log, int id)
        : DialogItemText(nullptr, L"", false), accept_(accept), log_(log), id_(id) {}
    // The id is logged before the answer is given, so a refusing item still appears in the log.
    // The base submit is not called, so what was typed is not taken over into the item here.
    bool submit() override {
        log_.push_back(id_);
        return accept_;
    }

private:
    bool accept_;
    std::vector<int>& log_;
    int id_;
};

// Keeps what the dialog passes to its two overridable hooks, so that a test can compare it after
// the dialog has closed. It only observes: the message hook answers false for every message.
class HookDialog : public DialogTemplate {
public:
    // The control id sits in the low 16 bits of wParam, as in a Win32 command message. The mask
    // removes whatever the high word carries, so the recorded values compare directly with plain
    // ids such as 77.
    bool hookProcedure(Ui::ControlHandle, Ui::DialogMessage message, std::uintptr_t wParam, std::intptr_t) override {
        if (message == Ui::DialogMessage::Command) commands.push_back(static_cast<int>(wParam & 0xFFFF));
        return false;
    }
    // Called once the window and the controls of the rows exist, and before the scripted answer
    // runs. Subclasses in the tests below rely on this order when they attach to an item's field
    // or add a control of their own.
    void initialize(Ui::ControlHandle made) override { initialized = made; }
    std::vector<int> commands;
    // Starts at 0, which is no window, so a test that compares it with the real handle also proves
    // that initialize was called.
    Ui::ControlHandle initialized = 0;
};

using DialogLayout = Fixture;

// Runs the same dialog twice, closing it once with Enter and once with Escape. The typed text is
// taken over only by the confirming run; after Escape the item still holds its initial value.
TEST_F(DialogLayout, OneLabelledRowHasNoButtonRowAndEnterConfirmsEscapeCancels) {
    const int row = rowHeight();
    // The label column is the label's measured width plus a gap of 8. It is measured rather than
    // written as a number because the font of the platform decides it.
    const int labelColumn = textWidth(L"名前") + 8;
    for (const std::uint32_t key : {Vk::Return, Vk::Escape}) {
        SCOPED_TRACE(key);
        DialogTemplate dialog;
        dialog.title = L"名前の変更";
        auto* text = dialog.addItem<Dialog::DialogItemText>(L"名前", L"前", true);
        Ui::Rect geometry, label, edit;
        bool noButton = false;
        // Rectangles, focus and control lists are read inside the script because the controls
        // exist only while the dialog is open. The key comes last, as it closes the dialog.
        const bool ok = run(dialog, [&](Ui::ControlHandle handle) {
            geometry = Ui::dialogGeometry(handle);
            label = Ui::controlRect(controlsOf(handle, Kind::Label).at(0));
            edit = Ui::controlRect(text->control);
            noButton = controlsOf(handle, Kind::Button).empty();
            EXPECT_EQ(Ui::focusedControl(), text->control);
            Ui::setControlText(text->control, L"後");
            Ui::Testing::pressKey(key);
        });
        EXPECT_EQ(ok, key == Vk::Return);
        EXPECT_EQ(text->text, key == Vk::Return ? L"後" : L"前");
        EXPECT_TRUE(noButton);
        // With a single row in the automatic mode there is no OK button, Enter stays active and
        // the dialog is not centred. The three flags are read after the run, as the dialog object
        // keeps them once its window is gone.
        EXPECT_EQ(dialog.okFlag, 0);
        EXPECT_EQ(dialog.enterOff, 0);
        EXPECT_EQ(dialog.centred, 0);
        // 300 is the least cell width, 24 the two side margins of 12. With a label 32 pixels wide
        // the column is 40 and the dialog 300 + 24 + 40 = 364; the edit field then starts at 52
        // and is 364 - 40 - 24 = 300 wide.
        EXPECT_EQ(geometry.width, 300 + 24 + labelColumn);
        // Each row takes its height plus a gap of 6, and 18 covers the rest. For a row of 20 the
        // height is 44: the row ends at 12 + 20 = 32, which leaves 12 below it, the same as above.
        EXPECT_EQ(geometry.height, 18 + row + 6);
        expectRect(label, 12, 12, labelColumn, row);
        expectRect(edit, 12 + labelColumn, 12, geometry.width - labelColumn - 24, row);
    }
}

// A second row is enough in the automatic mode to bring the OK button, the centring and an Enter
// that no longer confirms. Enter is pressed before the click, so the click is what proves to
// submit the value.
TEST_F(DialogLayout, TwoRowsGetACentredOkButtonThatSubmitsWhileEnterDoesNothing) {
    const int row = rowHeight();
    DialogTemplate dialog;
    dialog.title = L"二行";
    auto* first = dialog.addItem<Dialog::DialogItemInteger>(nullptr, 5, 0, 10);
    auto* second = dialog.addItem<Dialog::DialogItemInteger>(nullptr, 6, 0, 10);
    Ui::Rect geometry, frame, ok, firstRect, secondRect;
    bool openAfterEnter = false;
    const bool confirmed = run(
        dialog,
        [&](Ui::ControlHandle handle) {
            geometry = Ui::dialogGeometry(handle);
            frame = Ui::Testing::dialogFrameRect(handle);
            ok = Ui::controlRect(dialog.okButton);
            firstRect = Ui::controlRect(first->control);
            secondRect = Ui::controlRect(second->control);
            // 7 lies within the item's range of 0 to 10 and differs from the initial 5, so the
            // value checked later can only come from the submit.
            Ui::setControlText(first->control, L"7");
            Ui::Testing::pressKey(Vk::Return);
            // Read between the key and the click. Had Enter closed the dialog, the handle would no
            // longer be a visible control and the flag would stay false.
            openAfterEnter = Ui::isControlVisible(handle);
            Ui::Testing::clickControl(dialog.okButton);
        },
        400);
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(first->value, 7);
    EXPECT_EQ(dialog.enterOff, 1);
    EXPECT_EQ(dialog.centred, 1);
    // The width passed to create is the minimum.
    EXPECT_EQ(geometry.width, 400);
    // The button row starts 6 below the gap of the last row. For a row of 20 this is 12 + 2 * 26 +
    // 6 = 70; the button ends at 90 and the dialog is 18 + 52 + 12 + 20 = 102 high, again with 12
    // left below.
    const int buttonY = 12 + 2 * (row + 6) + 6;
    EXPECT_EQ(geometry.height, 18 + 2 * (row + 6) + 12 + row);
    expectRect(firstRect, 12, 12, 400 - 24, row);
    expectRect(secondRect, 12, 12 + row + 6, 400 - 24, row);
    // The OK button is four rows wide and one high, set against the right margin. For a row of 20
    // and the width of 400 it starts at 400 - 80 - 12 = 308.
    expectRect(ok, 400 - 4 * row - 12, buttonY, 4 * row, row);
    // Centred by its outer size, frame included.
    const Ui::Rect screen = Ui::virtualScreenRect();
    // Doubling the origin before the one division keeps the rounding in a single place. Adding x
    // to a separately halved difference could give a result one pixel off when the difference is
    // negative and odd.
    EXPECT_EQ(frame.x, (2 * screen.x + screen.width - frame.width) / 2);
    EXPECT_EQ(frame.y, (2 * screen.y + screen.height - frame.height) / 2);
}

TEST_F(DialogLayout, TheEnterSubmitSettingLetsEnterConfirmADialogWithAnOkButtonButNeverAConfirmation) {
    ::Test::InstallFolder folder;
    // The style file is written before the setting service is constructed below. The folder is
    // also declared first, so it is destroyed after the service that was made while it existed.
    folder.writeInstall("style.conf",
                        "[Layout]\nWindowSeparatorSize=5\nFooterHeight=24\nScrollBarSize=20\nSettingItemHeight=22\n"
                        "TitleHeaderHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nExplorerWindowNum=1\n");
    std::optional<System::Singleton<Setting::SettingService>> settings;
    // Constructing the singleton holder here makes the instance used on the next line available,
    // and its lifetime ends with the test. The setting changed through it therefore does not stay
    // on for the other tests.
    settings.emplace();
    System::Singleton<Setting::SettingService>::instance()->enableEnterSubmit = 1;
    // Both modes get the same two rows and the same setting, so the mode alone explains the
    // difference: the automatic dialog closes as confirmed, while the confirmation ignores Enter
    // and ends as cancelled.
    for (const std::int32_t mode : {DialogTemplate::Automatic, DialogTemplate::Confirmation}) {
        SCOPED_TRACE(mode);
        DialogTemplate dialog;
        dialog.title = L"設定";
        dialog.mode = mode;
        dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
        dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
        // The script presses one key and returns. When that key does not close the dialog, the run
        // still ends and answers false, which is the expected outcome for the confirmation.
        const bool confirmed = run(dialog, [](Ui::ControlHandle) { Ui::Testing::pressKey(Vk::Return); });
        EXPECT_EQ(confirmed, mode == DialogTemplate::Automatic);
        EXPECT_EQ(dialog.enterOff, mode == DialogTemplate::Confirmation ? 1 : 0);
    }
}

// Goes once through each half of the confirm row, since the answer of the dialog is the half that
// was clicked. Enter is tried first in both rounds and must leave the dialog open, so that no
// irreversible action is confirmed by a stray key.
TEST_F(DialogLayout, ConfirmationModeIgnoresEnterAndClosesThroughItsConfirmButton) {
    for (const bool confirm : {true, false}) {
        DialogTemplate dialog;
        dialog.title = L"確認";
        dialog.mode = DialogTemplate::Confirmation;
        dialog.addStatic(L"削除しますか？");
        dialog.addStatic(L"元に戻せません");
        auto* buttons = dialog.addConfirmButton(L"削除する", L"やめる");
        bool openAfterEnter = false;
        const bool result = run(dialog, [&](Ui::ControlHandle handle) {
            Ui::Testing::pressKey(Vk::Return);
            openAfterEnter = Ui::isControlVisible(handle);
            // The item's own control is the confirming half, and the cancelling half is kept in a
            // second handle. Swapping the two would invert the answer of the dialog.
            Ui::Testing::clickControl(confirm ? buttons->control : buttons->cancelButton);
        });
        EXPECT_EQ(result, confirm);
        EXPECT_TRUE(openAfterEnter);
        EXPECT_EQ(dialog.okFlag, 0);
        // The confirm row replaces the OK button, so a confirmation has none even with three rows,
        // where the automatic mode would add one.
        EXPECT_EQ(dialog.okButton, 0u);
        EXPECT_EQ(dialog.centred, 1);
        // The confirm row is tall: its text height + 16, and the gap between the halves is one cancel width.
        int w = 0, h = 0;
        Ui::measureText(L"削除する", false, w, h);
        EXPECT_EQ(buttons->height, h + 16);
        EXPECT_EQ(buttons->cancelWidth, static_cast<std::uint32_t>(textWidth(L"やめる") + 32));
    }
}

// Each case sets the mode against what the number of rows would suggest in the automatic mode: one
// row with an OK button, two rows without one. The expectations are then computed from the case,
// so a new mode needs only a new line in the table.
TEST_F(DialogLayout, TheModeDecidesTheOkButtonCentringAndEnterWhateverTheRows) {
    const int row = rowHeight();
    struct Case {
        std::int32_t mode;
        int rows;
        bool tall;  // the first row is a margin of 40 pixels
        bool okButton;
        bool centred;
    };
    const std::vector<Case> cases{
        {DialogTemplate::AlwaysOk, 1, false, true, true},
        {DialogTemplate::NeverOk, 2, false, false, false},
        {DialogTemplate::NeverOk, 2, true, false, false},
        {DialogTemplate::Confirmation, 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " rows " << c.rows << " tall " << c.tall);
        DialogTemplate dialog;
        dialog.title = L"方式";
        dialog.mode = c.mode;
        if (c.tall) dialog.addMargin(40);
        // A tall case already has the margin as its first row, so the loop starts at 1 and adds
        // one row fewer. The count of rows in the table thus includes the margin.
        for (int i = c.tall ? 1 : 0; i < c.rows; ++i) dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
        Ui::Rect geometry;
        bool openAfterEnter = false;
        const bool confirmed = run(dialog, [&](Ui::ControlHandle handle) {
            // Must be read before Enter, because in the NeverOk cases that key closes the dialog
            // and its geometry with it.
            geometry = Ui::dialogGeometry(handle);
            Ui::Testing::pressKey(Vk::Return);
            openAfterEnter = Ui::isControlVisible(handle);
            // Only a dialog with an OK button still needs closing by hand here. The NeverOk
            // dialogs have gone with the Enter above, and the confirmation is left open so that it
            // ends unconfirmed.
            if (dialog.okButton) Ui::Testing::clickControl(dialog.okButton);
        });
        // Enter confirms exactly where there is no OK button and the dialog is no confirmation.
        const bool enterConfirms = !c.okButton && c.mode != DialogTemplate::Confirmation;
        EXPECT_EQ(dialog.okButton != 0, c.okButton);
        EXPECT_EQ(dialog.centred, c.centred ? 1 : 0);
        EXPECT_EQ(dialog.enterOff, enterConfirms ? 0 : 1);
        EXPECT_EQ(openAfterEnter, !enterConfirms);
        EXPECT_EQ(confirmed, enterConfirms || c.okButton);
        // Rows, then a button row only for the OK button.
        const int rowsHeight = (c.tall ? 40 + 6 + (c.rows - 1) * (row + 6) : c.rows * (row + 6));
        EXPECT_EQ(geometry.height, 18 + rowsHeight + (c.okButton ? 12 + row : 0));
    }
}

// Items are asked in the order they were added and the first refusal ends the chain. The second
// item refuses, so the log stops at 1, 2 and the third, though willing, is not asked.
TEST_F(DialogLayout, EnterSubmitsUntilTheFirstRefusalAndTheDialogStaysOpen) {
    std::vector<int> log;
    DialogTemplate dialog;
    dialog.title = L"連鎖";
    // Three rows would bring an OK button in the automatic mode and turn Enter off; this mode
    // keeps Enter as the key that starts the submits.
    dialog.mode = DialogTemplate::NeverOk;
    dialog.addItem<CountingItem>(true, log, 1);
    dialog.addItem<CountingItem>(false, log, 2);
    dialog.addItem<CountingItem>(true, log, 3);
    bool open = false;
    EXPECT_FALSE(run(dialog, [&](Ui::ControlHandle handle) {
        Ui::Testing::pressKey(Vk::Return);
        open = Ui::isControlVisible(handle);
        // Escape ends the dialog without asking the items again, which the unchanged log confirms.
        Ui::Testing::pressKey(Vk::Escape);
    }));
    EXPECT_TRUE(open);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

// Covers how a command finds its receiver: an id that belongs to a button record runs that
// record's callback, and other ids go on to the hook. The callbacks add 1 and 10, so the sum tells
// which of them ran.
TEST_F(DialogLayout, ButtonRecordsRunTheirCallbacksAndOtherCommandsReachTheHook) {
    const int row = rowHeight();
    HookDialog dialog;
    dialog.title = L"ボタン";
    dialog.message = L"注意";
    dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    int pressed = 0;
    const int first = dialog.addButton(
        L"既定値", [&] { ++pressed; }, 90);
    // A record without text gets no control of its own but still takes the next id, kFirstButtonId
    // + 1. Its callback can then be reached by another button that carries this id.
    dialog.addButton(nullptr, [&] { pressed += 10; });
    Ui::Rect geometry, message, button;
    run(dialog, [&](Ui::ControlHandle handle) {
        // Checks that initialize received the same handle that the script is given, and that it
        // ran before the script.
        EXPECT_EQ(dialog.initialized, handle);
        geometry = Ui::dialogGeometry(handle);
        message = Ui::controlRect(dialog.messageStatic);
        button = Ui::controlRect(dialog.buttonControls.at(0));
        // Runs the first callback and adds 1 without closing the dialog; the loop below depends on
        // the dialog still being open to create further controls in it.
        Ui::Testing::clickControl(dialog.buttonControls.at(0));
        // Buttons of the dialog's own making (as an item's browse button) send the other commands.
        for (const int id : {DialogTemplate::kFirstButtonId + 1, DialogTemplate::kFirstButtonId + 2, 77}) {
            Ui::Testing::clickControl(
                Dialog::DialogItem::createControl(handle, Kind::Button, Ui::StyleTabStop, L"…", id, 0, 0, 20, 20));
        }
    });
    EXPECT_EQ(first, DialogTemplate::kFirstButtonId);
    // 1 from the first record's own button and 10 from the handmade button with the second
    // record's id. A double call of either callback would give a different sum.
    EXPECT_EQ(pressed, 11);
    // Records do not reach the hook; an id beyond them and any other id do.
    EXPECT_EQ(dialog.commands, (std::vector<int>{DialogTemplate::kFirstButtonId + 2, 77}));
    // The one standard row, then the button row with the message at its left and the button after it.
    EXPECT_EQ(dialog.buttonControls.size(), 1u);
    EXPECT_EQ(dialog.okButton, 0u);
    EXPECT_EQ(geometry.height, 18 + row + 6 + 12 + row);
    // For a row of 20 the button row starts at 12 + 20 + 6 + 6 = 44. The message begins at the
    // margin of 12 and the button follows its text after another 12, hence the measured width plus
    // 24.
    const int buttonY = 12 + row + 6 + 6;
    expectRect(message, 12, buttonY, textWidth(L"注意"), row);
    expectRect(button, textWidth(L"注意") + 24, buttonY, 90, row);
}

// The button row is reserved as soon as a record exists, whether or not a control is made for it.
// Here the only record has no text, so the height includes the row while the list of button
// controls stays empty.
TEST_F(DialogLayout, ARecordWithoutTextStillReservesTheButtonRowAndLongTitlesAreCut) {
    const int row = rowHeight();
    DialogTemplate dialog;
    // The dialog is given a pointer into this string, so the string is kept in a local that lives
    // through the whole run rather than in a temporary.
    const std::wstring title(80, L'題');
    dialog.title = title.c_str();
    dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    dialog.addButton(nullptr, [] {});
    std::wstring shown;
    Ui::Rect geometry;
    run(dialog, [&](Ui::ControlHandle handle) {
        shown = Ui::dialogTitle(handle);
        geometry = Ui::dialogGeometry(handle);
    });
    // 80 characters go in and 63 are shown; the rest is dropped without an error.
    EXPECT_EQ(shown, std::wstring(63, L'題'));
    EXPECT_EQ(geometry.height, 18 + row + 6 + 12 + row);
    EXPECT_TRUE(dialog.buttonControls.empty());
}

// The static in the middle row is no tab stop and is passed over, and the OK button comes after
// the rows. The handles are recorded at each step and compared at the end as one sequence.
TEST_F(DialogLayout, TabWalksTheTabStopsInRowOrder) {
    DialogTemplate dialog;
    dialog.title = L"タブ";
    auto* first = dialog.addItem<Dialog::DialogItemText>(L"一", L"", false);
    dialog.addStatic(L"説明");
    auto* second = dialog.addItem<Dialog::DialogItemCheckBox>(L" ", L"有効", false);
    std::vector<Ui::ControlHandle> order;
    run(dialog, [&](Ui::ControlHandle) {
        order.push_back(Ui::focusedControl());
        Ui::Testing::pressKey(Vk::Tab);
        order.push_back(Ui::focusedControl());
        Ui::Testing::pressKey(Vk::Tab);
        order.push_back(Ui::focusedControl());
        // The second argument makes it a Shift+Tab, which walks backwards from the OK button to
        // the check box.
        Ui::Testing::pressKey(Vk::Tab, true);
        order.push_back(Ui::focusedControl());
        // Past the last tab stop the walk starts again at the first, and back from the first to the last.
        Ui::Testing::pressKey(Vk::Tab);
        // Two steps without a record in between: the first goes from the check box to the OK
        // button, the second wraps round to the first field.
        Ui::Testing::pressKey(Vk::Tab);
        order.push_back(Ui::focusedControl());
        Ui::Testing::pressKey(Vk::Tab, true);
        order.push_back(Ui::focusedControl());
    });
    EXPECT_EQ(order, (std::vector<Ui::ControlHandle>{first->control, second->control, dialog.okButton, second->control,
                                                     first->control, dialog.okButton}));
}

// Where a one-row dialog opened by a popup-menu command opened at the point stands (owner 0: the main window).
Ui::Rect openFromMenuAt(Window::MenuPoint point, Ui::WindowHandle owner = 0) {
    // The point is captured by value, and the source replaces the real pointer position, so the
    // result does not depend on where the pointer happens to be.
    Window::PopupMenu::setCursorSource([point] { return point; });
    // The tracker stands in for the user: it answers at once with 40000, and the callback of the
    // inserted item runs for that answer. No menu waits for input.
    Window::PopupMenu::setTracker([](const Window::PopupMenu&, Window::MenuPoint) { return 40000u; });
    Ui::Rect geometry;
    Window::PopupMenu menu;
    menu.insertItem(L"名前を変更", [&] {
        DialogTemplate dialog;
        dialog.title = L"名前";
        dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
        // The answer has to be scripted before create, which blocks until the dialog is closed.
        // The geometry is taken while the window exists and outlives it in the local above.
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) { geometry = Ui::dialogGeometry(handle); });
        dialog.create(0, owner);
    });
    menu.show();
    // Both replacements are global to the popup menu, so they are taken back here; otherwise menus
    // shown later would still get this point and this choice.
    Window::PopupMenu::setTracker(nullptr);
    Window::PopupMenu::setCursorSource(nullptr);
    return geometry;
}

// Two statics compete for the width: one beside the label column and a longer one without a label.
// The longer one sets the width of the dialog, and the other rows are stretched to it.
TEST_F(DialogLayout, TheWidestItemWidensEveryRowAndTheLabelColumnIsTheWidestLabel) {
    const int row = rowHeight();
    const std::wstring shorter(30, L'短');
    const std::wstring wider(40, L'長');
    // Guards the premise of the test. If the font made this text no wider than the minimum of 300,
    // the width would not need to grow beyond it for this static.
    ASSERT_GT(textWidth(shorter), 300);
    DialogTemplate dialog;
    dialog.title = L"幅";
    auto* text = dialog.addItem<Dialog::DialogItemText>(L"名前", L"", false);
    auto* inColumn = dialog.addStatic(shorter);
    auto* fullWidth = dialog.addStatic(nullptr, wider);
    Ui::Rect geometry, textRect, inColumnRect, fullWidthRect;
    run(dialog, [&](Ui::ControlHandle handle) {
        geometry = Ui::dialogGeometry(handle);
        textRect = Ui::controlRect(text->control);
        inColumnRect = Ui::controlRect(inColumn->control);
        fullWidthRect = Ui::controlRect(fullWidth->control);
    });
    // A static added with only a text sits in the column as if its label were a single blank, so
    // the blank takes part in the maximum. Its width loses to the real label in ordinary fonts.
    const int labelColumn = std::max(textWidth(L"名前"), textWidth(L" ")) + 8;
    // The label column is added although the widest static has no label and spans the full width.
    // The width is thus the widest item plus the widest label plus margins, even when the two are
    // in different rows.
    const int width = textWidth(wider) + 24 + labelColumn;
    EXPECT_EQ(geometry.width, width);
    expectRect(textRect, 12 + labelColumn, 12, width - labelColumn - 24, row);
    // A static's row is as high as its text.
    expectRect(inColumnRect, 12 + labelColumn, 12 + row + 6, width - labelColumn - 24, inColumn->height);
    // Its y position adds up the rows above it: one field row and one static row, each with its
    // gap of 6. The height of the static is taken from the item, as it may differ from a field
    // row.
    expectRect(fullWidthRect, 12, 12 + row + 6 + inColumn->height + 6, width - 24, fullWidth->height);
}

// Forty rows check that the positions follow one formula with no drift, and that one very long
// label moves the fields of all labelled rows, while rows without a label keep the full width.
TEST_F(DialogLayout, ManyRowsAndAVeryLongLabelKeepEveryRowInItsPlace) {
    const int row = rowHeight();
    const std::wstring longLabel(120, L'長');
    constexpr int kRows = 40;
    DialogTemplate dialog;
    dialog.title = L"多数";
    std::vector<Dialog::DialogItemText*> texts;
    for (int i = 0; i < kRows; ++i)
        texts.push_back(
            dialog.addItem<Dialog::DialogItemText>(i == 7 ? longLabel.c_str() : (i % 2 ? L"短" : nullptr), L"", false));
    const int labelColumn = textWidth(longLabel) + 8;
    Ui::Rect geometry, frame, ok, longLabelRect;
    std::vector<Ui::Rect> cells;
    run(dialog, [&](Ui::ControlHandle handle) {
        geometry = Ui::dialogGeometry(handle);
        frame = Ui::Testing::dialogFrameRect(handle);
        ok = Ui::controlRect(dialog.okButton);
        for (auto* text : texts) cells.push_back(Ui::controlRect(text->control));
        // Only labelled rows have a label control, so the index counts labels and not rows: rows
        // 1, 3, 5 and 7 give the indexes 0 to 3.
        longLabelRect = Ui::controlRect(dialog.labelControls.at(3));
    });
    const int width = 300 + 24 + labelColumn;
    EXPECT_EQ(geometry.width, width);
    EXPECT_EQ(geometry.height, 18 + kRows * (row + 6) + 12 + row);
    expectRect(longLabelRect, 12, 12 + 7 * (row + 6), labelColumn, row);
    // An assert rather than an expectation, because the loop below indexes the vector and must not
    // run past its end when the script did not fill it.
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
        SCOPED_TRACE(i);
        const bool labelled = i % 2 || i == 7;
        // For a row of 20, row 7 starts at 12 + 7 * 26 = 194. A field without a label begins at
        // the margin and is wider by exactly the label column.
        expectRect(cells[i], labelled ? 12 + labelColumn : 12, 12 + i * (row + 6),
                   labelled ? width - labelColumn - 24 : width - 24, row);
    }
    expectRect(ok, width - 4 * row - 12, 12 + kRows * (row + 6) + 6, 4 * row, row);
    // Centred without a clamp, even when taller than the screen.
    const Ui::Rect screen = Ui::virtualScreenRect();
    EXPECT_EQ(frame.x, (2 * screen.x + screen.width - frame.width) / 2);
    EXPECT_EQ(frame.y, (2 * screen.y + screen.height - frame.height) / 2);
}

// Enter and Escape arrive at the hook as the commands for OK and Cancel. With two rows Enter
// confirms nothing, yet its command is still reported; closing the window counts as a cancel.
TEST_F(DialogLayout, TheHookHearsEnterAndEscapeAndWhatNoItemOwns) {
    class Probe : public HookDialog {
    public:
        bool hookProcedure(Ui::ControlHandle h, Ui::DialogMessage message, std::uintptr_t wParam,
                           std::intptr_t lParam) override {
            if (message == Ui::DialogMessage::Notify) ++notifies;
            // Passing the message on keeps the recording of commands in the base class working;
            // without it the expected list of commands would stay empty.
            return HookDialog::hookProcedure(h, message, wParam, lParam);
        }
        void initialize(Ui::ControlHandle made) override {
            HookDialog::initialize(made);
            // This list belongs to the dialog and not to any item, so no item can claim its
            // notifications and they come to the hook. It is made in initialize so that it exists
            // when the script clicks its header.
            list = Dialog::DialogItem::createControl(made, Kind::ListView, 0, nullptr, 0, 12, 100, 200, 80);
            Ui::listInsertColumn(list, L"列", 100);
        }
        Ui::ControlHandle list = 0;
        int notifies = 0;
    };
    Probe dialog;
    dialog.title = L"フック";
    dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    const bool result = run(dialog, [&](Ui::ControlHandle handle) {
        Ui::Testing::pressKey(Vk::Return);
        Ui::Testing::clickHeader(dialog.list, 0);
        Ui::Testing::closeDialog(handle);
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(dialog.commands, (std::vector<int>{Ui::kIdOk, Ui::kIdCancel}));
    // At least one, not exactly one, since a click on a header may send more than one
    // notification.
    EXPECT_GE(dialog.notifies, 1);
}

// A focused button takes Enter for itself. The key first runs the callback and leaves the dialog
// open, then, after Tab has wrapped back to the field, the same key confirms the dialog.
TEST_F(DialogLayout, EnterOnAFocusedButtonRecordPressesIt) {
    DialogTemplate dialog;
    dialog.title = L"押下";
    auto* text = dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    int pressed = 0;
    dialog.addButton(L"押す", [&] { ++pressed; });
    bool open = false;
    const bool result = run(dialog, [&](Ui::ControlHandle handle) {
        EXPECT_EQ(Ui::focusedControl(), text->control);
        Ui::Testing::pressKey(Vk::Tab);
        EXPECT_EQ(Ui::focusedControl(), dialog.buttonControls.at(0));
        Ui::Testing::pressKey(Vk::Return);
        open = Ui::isControlVisible(handle);
        Ui::Testing::pressKey(Vk::Tab);
        EXPECT_EQ(Ui::focusedControl(), text->control);
        Ui::Testing::pressKey(Vk::Return);
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(open);
    EXPECT_EQ(pressed, 1);
}

// Opens a second dialog from the callback of a button in the first. The inner one answers on its
// own, and the outer one must afterwards take the keyboard again and still be able to confirm.
TEST_F(DialogLayout, ADialogAskedFromAButtonLeavesItsOwnerModalAndAnswering) {
    DialogTemplate outer;
    outer.title = L"外";
    auto* outerText = outer.addItem<Dialog::DialogItemText>(nullptr, L"外", false);
    bool innerResult = false;
    std::wstring innerValue;
    outer.addButton(L"開く", [&] {
        DialogTemplate inner;
        inner.title = L"内";
        // The outer handle can be used here because the callback runs only while the outer dialog
        // is open. It makes that dialog the owner of the inner one.
        inner.ownerDialog = outer.dialog;
        auto* innerText = inner.addItem<Dialog::DialogItemText>(nullptr, L"内", false);
        // Scripted inside the callback, when the outer dialog has already taken its own answer.
        // This script is therefore the one that the inner create below picks up.
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle) {
            Ui::setControlText(innerText->control, L"内2");
            Ui::Testing::pressKey(Vk::Return);
        });
        innerResult = inner.create();
        // Copied out before the callback returns, as the inner dialog and its items are destroyed
        // with it.
        innerValue = innerText->text;
    });
    Ui::ControlHandle focusAfter = 0;
    const bool result = run(outer, [&](Ui::ControlHandle) {
        Ui::Testing::clickControl(outer.buttonControls.at(0));
        // Lets the messages left by the closing of the inner dialog be handled before the focus is
        // read.
        Ui::processPendingMessages();
        // The keyboard is the outer dialog's again, in the field it was in.
        focusAfter = Ui::focusedControl();
        // Typed through the keyboard and not set on the control, so the text lands in the field
        // only if the focus has really come back. The initial text then grows by one character.
        Ui::Testing::typeText(L"2");
        Ui::Testing::pressKey(Vk::Return);
    });
    EXPECT_TRUE(innerResult);
    EXPECT_EQ(innerValue, L"内2");
    EXPECT_TRUE(result);
    EXPECT_EQ(outerText->text, L"外2");
    EXPECT_EQ(focusAfter, outerText->control);
    // The record is in the order of opening, so the outer title comes first although the inner
    // dialog closed first.
    EXPECT_EQ(Ui::Testing::takeDialogs(), (std::vector<std::wstring>{L"外", L"内"}));
}

TEST_F(DialogLayout, ATipShowingWhenADialogOpensIsHidden) {
    Window::ToolTips::show(10, 10, L"ヒント", -1);
    // Makes sure that the tip was really showing; otherwise its absence during the dialog would
    // prove nothing.
    ASSERT_TRUE(Window::ToolTips::isVisible());
    DialogTemplate dialog;
    dialog.title = L"ヒント";
    dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    // Starts as true, so the expectation also fails when the script is not run at all.
    bool visibleMeanwhile = true;
    run(dialog, [&](Ui::ControlHandle) { visibleMeanwhile = Window::ToolTips::isVisible(); });
    EXPECT_FALSE(visibleMeanwhile);
}

// Both ways to attach to a window are tried with a handle that names none. The message must carry
// the failed call and the method it happened in; if nothing is thrown, the text stays empty and
// both searches fail.
TEST_F(DialogLayout, AControlOrSubclassWithoutAParentFailsNamingTheCallAndThePlace) {
    // A handle that names no window of the program.
    constexpr Ui::ControlHandle kNoWindow = 987654;
    struct Case {
        const char* call;
        const char* place;
        std::function<void()> attempt;
    };
    Window::Subclass orphan;
    const std::vector<Case> cases{
        {"SetWindowSubclass() failed.", "Window::Subclass::registerProc()",
         [&] {
             orphan.registerProc(kNoWindow,
                                 [](Window::Subclass&, Ui::ControlHandle, const Ui::ControlEvent&) { return true; });
         }},
        {"CreateWindowExW() failed.", "Dialog::DialogItem::createControl()",
         [] { Dialog::DialogItem::createControl(kNoWindow, Kind::Edit, 0, L"", 0, 0, 0, 10, 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::string error;
        try {
            c.attempt();
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.call), std::string::npos) << error;
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
    }
    // A failed attach must leave the object unattached, since a remembered handle would make it
    // look installed on a window that is not there.
    EXPECT_EQ(orphan.window(), 0u);
}

// Two subclasses take turns on the same field. The first shows that it can swallow a key and that
// its removal restores the plain path; the second stays installed until the window ends.
TEST_F(DialogLayout, ASubclassSeesInputFirstUntilRemovedAndHearsTheEndAfterLettingGo) {
    Window::Subclass first, second;
    std::vector<wchar_t> seen;
    // Starts at 1 so that the 0 expected later can come only from the Destroy event. It then shows
    // that the subclass had already let go of the window when it was told of the end.
    Ui::ControlHandle windowAtEnd = 1;
    DialogTemplate dialog;
    dialog.title = L"横取り";
    auto* text = dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    run(dialog, [&](Ui::ControlHandle) {
        first.registerProc(text->control, [&](Window::Subclass&, Ui::ControlHandle, const Ui::ControlEvent& e) {
            if (e.kind != Ui::ControlEvent::Kind::Char) return false;
            seen.push_back(e.ch);
            // True keeps the key from the field. From the typed a, x, b the procedure sees all
            // three, but the field gets only a and b.
            return e.ch == L'x';
        });
        Ui::Testing::typeText(L"axb");
        first.removeProc();
        // After the removal the same character reaches the field and is no longer recorded, which
        // gives the final text abx.
        Ui::Testing::typeText(L"x");
        second.registerProc(text->control, [&](Window::Subclass& self, Ui::ControlHandle, const Ui::ControlEvent& e) {
            if (e.kind == Ui::ControlEvent::Kind::Destroy) windowAtEnd = self.window();
            return false;
        });
        Ui::Testing::pressKey(Vk::Return);
    });
    EXPECT_EQ(seen, (std::vector<wchar_t>{L'a', L'x', L'b'}));
    EXPECT_EQ(text->text, L"abx");
    EXPECT_EQ(first.window(), 0u);
    EXPECT_EQ(windowAtEnd, 0u);
    EXPECT_EQ(second.window(), 0u);
}

// Three procedures meet on one field: the item's message filter, the dialog's own watch and a late
// one. The prefixes f, w and l in the log show who saw which key and in what order.
TEST_F(DialogLayout, SubclassesOfOneControlChainNewestFirstAndEachGoesOnItsOwn) {
    // A dialog that watches the keys of an item's field on top of the item's own message filter.
    class Watching : public DialogTemplate {
    public:
        void initialize(Ui::ControlHandle) override {
            // Attached in initialize, after the item has installed its own filter during creation.
            // The watch is thus the newer of the two and sees keys first.
            watch.registerProc(text->control, [this](Window::Subclass&, Ui::ControlHandle, const Ui::ControlEvent& e) {
                if (e.kind != Ui::ControlEvent::Kind::Char) return false;
                log.push_back(std::wstring(L"w") + e.ch);
                return e.ch == L'w';
            });
        }
        Dialog::DialogItemText* text = nullptr;
        Window::Subclass watch;
        std::vector<std::wstring> log;
    };
    Watching dialog;
    dialog.title = L"二重";
    dialog.text = dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    int filterHeardEnd = 0;
    dialog.text->messageFilter = [&](Ui::ControlHandle, const Ui::ControlEvent& e) {
        if (e.kind == Ui::ControlEvent::Kind::Destroy) ++filterHeardEnd;
        if (e.kind != Ui::ControlEvent::Kind::Char) return false;
        dialog.log.push_back(std::wstring(L"f") + e.ch);
        return e.ch == L'f';
    };
    Window::Subclass late;
    int lateHeardEnd = 0;
    const Window::Subclass::Procedure lateProcedure = [&](Window::Subclass& self, Ui::ControlHandle,
                                                          const Ui::ControlEvent& e) {
        // Counts the end only if the window is already 0 at that moment, so the final count checks
        // the order of letting go and reporting together.
        if (e.kind == Ui::ControlEvent::Kind::Destroy && self.window() == 0) ++lateHeardEnd;
        if (e.kind == Ui::ControlEvent::Kind::Char) dialog.log.push_back(std::wstring(L"l") + e.ch);
        return false;
    };
    run(dialog, [&](Ui::ControlHandle) {
        // The newest sees a key first; what it lets pass goes on to the older one, then to the field.
        Ui::Testing::typeText(L"awf");
        // One that goes leaves the others installed, whichever it is.
        late.registerProc(dialog.text->control, lateProcedure);
        // Takes out the middle one of the three, so the chain has to join the late procedure to
        // the filter directly. The next key then logs lb and fb and reaches the field.
        dialog.watch.removeProc();
        Ui::Testing::typeText(L"b");
        late.removeProc();
        // With the watch gone nobody swallows the w any more, so both characters reach the field
        // and the text becomes abwc.
        Ui::Testing::typeText(L"wc");
        // At the end every one still installed lets go and hears of it.
        late.registerProc(dialog.text->control, lateProcedure);
        Ui::Testing::pressKey(Vk::Return);
    });
    // The last two are the character of the Enter that confirmed the dialog.
    EXPECT_EQ(dialog.log, (std::vector<std::wstring>{L"wa", L"fa", L"ww", L"wf", L"ff", L"lb", L"fb", L"fw", L"fc",
                                                     L"l\r", L"f\r"}));
    EXPECT_EQ(dialog.text->text, L"abwc");
    EXPECT_EQ(filterHeardEnd, 1);
    EXPECT_EQ(lateHeardEnd, 1);
    EXPECT_EQ(dialog.text->subclass.window(), 0u);
    EXPECT_EQ(dialog.watch.window(), 0u);
    EXPECT_EQ(late.window(), 0u);
}

// A procedure on a field whose work fails at a key (here it reads a file that is not there) shows the error
// with the file and the reason over the dialog, which stays open with what was typed; that key goes no
// further, the next ones reach the field and Enter still confirms.
TEST_F(DialogLayout, ASubclassThatFailsAtAKeyShowsItsErrorOnceAndTheDialogStaysOpen) {
    // Not only the file but also its folder is named so as not to exist, so opening for reading
    // fails and nothing has to be prepared or cleaned up.
    const std::wstring missing =
        (std::filesystem::temp_directory_path() / "mobrix-subclass-missing" / "field.ini").wstring();
    class Reading : public DialogTemplate {
    public:
        void initialize(Ui::ControlHandle) override {
            watch.registerProc(text->control, [this](Window::Subclass&, Ui::ControlHandle, const Ui::ControlEvent& e) {
                // Only this one key does the failing work, so the keys before and after it show
                // that the field still works. The file is opened by the constructor, and the
                // object is not used further.
                if (e.kind == Ui::ControlEvent::Kind::Char && e.ch == L'r')
                    System::File file(path, System::File::kRead);
                return false;
            });
        }
        Dialog::DialogItemText* text = nullptr;
        Window::Subclass watch;
        std::wstring path;
    };
    Reading dialog;
    dialog.title = L"読込";
    dialog.path = missing;
    dialog.text = dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    // Empties the record of message boxes, so the count below covers only this dialog.
    Ui::Testing::takeMessageBoxes();
    std::vector<Ui::Testing::MessageBoxRecord> shownInside;
    const bool confirmed = run(dialog, [&](Ui::ControlHandle) {
        Ui::Testing::typeText(L"arb");
        // Taken before Enter, which proves that the box appeared while the dialog was open and not
        // as a part of its closing.
        shownInside = Ui::Testing::takeMessageBoxes();
        Ui::Testing::pressKey(Vk::Return);
    });
    ASSERT_EQ(shownInside.size(), 1u) << "one box, shown while the dialog is open";
    EXPECT_NE(shownInside[0].request.text.find(L"failed to open file."), std::wstring::npos);
    EXPECT_NE(shownInside[0].request.text.find(missing), std::wstring::npos);
    EXPECT_TRUE(confirmed);
    // The r is lost together with the failed work, while the a before it and the b after it have
    // been kept.
    EXPECT_EQ(dialog.text->text, L"ab");
    EXPECT_EQ(dialog.watch.window(), 0u);
}

// A one-row dialog has to be confirmable from any kind of field, including those that might use
// Enter themselves, such as a combo box or a list. Each case builds its row, and the shared code
// checks the focus and the key.
TEST_F(DialogLayout, EnterConfirmsAOneRowDialogWhicheverFieldHasTheFocus) {
    struct Case {
        const char* name;
        std::function<Dialog::DialogItem*(DialogTemplate&)> add;
    };
    const std::vector<Case> cases{
        {"text", [](DialogTemplate& d) { return d.addItem<Dialog::DialogItemText>(L"名前", L"", false); }},
        {"editable combo box", [](DialogTemplate& d) { return d.addLabelComboBox(L"札"); }},
        {"list box",
         [](DialogTemplate& d) {
             // Needs a block of its own because the list is filled with two entries before it is
             // returned as a plain item.
             auto* list = d.addListBox(L"選択", 0);
             list->addString(L"一");
             list->addString(L"二");
             return list;
         }},
        {"check box", [](DialogTemplate& d) { return d.addItem<Dialog::DialogItemCheckBox>(L" ", L"有効", false); }},
        {"integer", [](DialogTemplate& d) { return d.addItem<Dialog::DialogItemInteger>(L"数", 3, 0, 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogTemplate dialog;
        dialog.title = L"一行";
        Dialog::DialogItem* item = c.add(dialog);
        Ui::ControlHandle focused = 0;
        const bool confirmed = run(dialog, [&](Ui::ControlHandle) {
            focused = Ui::focusedControl();
            Ui::Testing::pressKey(Vk::Return);
        });
        EXPECT_TRUE(confirmed);
        // Shows that the key went to the field under test. The handle in the item is compared
        // after the dialog has closed, as a mere number.
        EXPECT_EQ(focused, item->control);
    }
}

// Repeats the two-row layout with a small and a large font. The distances between rows and the
// margins stay fixed, while rows, labels and the OK button follow the measured text.
TEST_F(DialogLayout, RowsGrowWithTheMeasuredFont) {
    for (const int pixels : {9, 40}) {
        SCOPED_TRACE(pixels);
        Ui::setDialogFont(L"DejaVu Sans", pixels, false);
        int w = 0, h = 0;
        Ui::measureText(L"!#@/", false, w, h);
        // Worked out here from the measured height, as the font has just been changed: a row is
        // the text height plus 4, so a text of 16 gives rows of 20 and an OK button 80 wide.
        const int row = h + 4;
        DialogTemplate dialog;
        dialog.title = L"字";
        auto* first = dialog.addItem<Dialog::DialogItemText>(L"名前", L"", false);
        auto* second = dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
        Ui::Rect geometry, ok, firstRect, secondRect;
        run(dialog, [&](Ui::ControlHandle handle) {
            geometry = Ui::dialogGeometry(handle);
            ok = Ui::controlRect(dialog.okButton);
            firstRect = Ui::controlRect(first->control);
            secondRect = Ui::controlRect(second->control);
        });
        // The shared text height has to be the one of the current font after the dialog was made,
        // not a value kept from the font of the round before.
        EXPECT_EQ(Dialog::dialogTextHeight, h);
        const int labelColumn = textWidth(L"名前") + 8;
        const int width = 300 + 24 + labelColumn;
        EXPECT_EQ(geometry.width, width);
        EXPECT_EQ(geometry.height, 18 + 2 * (row + 6) + 12 + row);
        expectRect(firstRect, 12 + labelColumn, 12, width - labelColumn - 24, row);
        expectRect(secondRect, 12, 12 + row + 6, width - 24, row);
        expectRect(ok, width - 4 * row - 12, 12 + 2 * (row + 6) + 6, 4 * row, row);
    }
}

TEST_F(DialogLayout, WithoutAnOwnerADialogIsCentredOnTheMainWindow) {
    Ui::WindowOptions options;
    options.title = L"主";
    // Small and away from the middle of the screen, so that being centred on this window and being
    // centred on the screen give different positions.
    options.rect = {40, 30, 500, 360};
    const Ui::WindowHandle main =
        Ui::createWindow(options, [](Ui::WindowHandle w, Ui::Message m, std::uintptr_t wParam, std::intptr_t lParam) {
            return Ui::defaultWindowProc(w, m, wParam, lParam);
        });
    ASSERT_NE(main, 0u);
    Ui::showWindow(main, Ui::ShowCommand::Normal);
    for (int i = 0; i < 3; ++i) Ui::processPendingMessages();
    // Registers the window as the fallback owner, as the dialog itself is opened without one. It
    // is reset to 0 before the window is destroyed, so no dead handle stays registered.
    Ui::setMainWindow(main);
    const Ui::Rect frame = Ui::windowScreenRect(main);
    DialogTemplate dialog;
    dialog.title = L"中央";
    dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    Ui::Rect geometry;
    run(dialog, [&](Ui::ControlHandle handle) { geometry = Ui::Testing::dialogFrameRect(handle); });
    Ui::setMainWindow(0);
    Ui::destroyWindow(main);
    // Both sizes include their frames. As an example, a window at 40 with a width of 500 and a
    // dialog 324 wide give (80 + 500 - 324) / 2 = 128.
    EXPECT_EQ(geometry.x, (2 * frame.x + frame.width - geometry.width) / 2);
    EXPECT_EQ(geometry.y, (2 * frame.y + frame.height - geometry.height) / 2);
    // Not merely the screen's middle.
    const Ui::Rect screen = Ui::virtualScreenRect();
    EXPECT_NE(geometry.x, (2 * screen.x + screen.width - geometry.width) / 2);
}

// A single row is not centred, so the dialog takes the point of the menu as it is: its top left
// corner comes to lie exactly there.
TEST_F(DialogLayout, ADialogOpenedFromAPopupMenuCommandOpensWhereTheMenuOpened) {
    const Ui::Rect geometry = openFromMenuAt({50, 60});
    EXPECT_EQ(geometry.x, 50);
    EXPECT_EQ(geometry.y, 60);
}

// First the pointer and then a menu supply the point. A dialog that fits there opens at the point;
// one that would stick out is moved back until its frame touches the owner's right or bottom edge.
TEST_F(DialogLayout, ADialogIsKeptInsideItsOwnerByItsOuterSizeFrameIncluded) {
    Ui::WindowOptions options;
    options.title = L"枠";
    options.rect = {120, 90, 700, 500};
    const Ui::WindowHandle owner =
        Ui::createWindow(options, [](Ui::WindowHandle w, Ui::Message m, std::uintptr_t wParam, std::intptr_t lParam) {
            return Ui::defaultWindowProc(w, m, wParam, lParam);
        });
    ASSERT_NE(owner, 0u);
    Ui::showWindow(owner, Ui::ShowCommand::Normal);
    for (int i = 0; i < 3; ++i) Ui::processPendingMessages();
    const Ui::Rect outer = Ui::windowScreenRect(owner);
    // Outside a menu the pointer is the point.
    for (const bool far : {false, true}) {
        SCOPED_TRACE(far);
        // The far point lies 3 pixels inside the corner, so the dialog cannot fit there in either
        // direction. The near one leaves room on both sides.
        const int px = far ? outer.x + outer.width - 3 : outer.x + 25;
        const int py = far ? outer.y + outer.height - 3 : outer.y + 35;
        ASSERT_TRUE(Ui::setCursorPos(px, py));
        DialogTemplate dialog;
        dialog.title = L"枠";
        dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
        Ui::Rect frame;
        Ui::Testing::scriptDialogAnswer(
            [&](Ui::ControlHandle handle) { frame = Ui::Testing::dialogFrameRect(handle); });
        dialog.create(0, owner);
        EXPECT_EQ(frame.x, far ? outer.x + outer.width - frame.width : px);
        EXPECT_EQ(frame.y, far ? outer.y + outer.height - frame.height : py);
    }
    struct Case {
        Window::MenuPoint point;
        bool right;  // held at the owner's right edge, else at the point
        bool bottom;
    };
    // One case fits, one is too far right, one too low, and the last lies far outside in both
    // directions. The two axes are thus shown to be held independently.
    const std::vector<Case> cases{
        {{outer.x + 20, outer.y + 30}, false, false},
        {{outer.x + outer.width - 5, outer.y + 30}, true, false},
        {{outer.x + 20, outer.y + outer.height - 5}, false, true},
        {{50000, 40000}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // The case is captured by reference; it belongs to the table outside the loop body and the
        // source is removed again before the round ends.
        Window::PopupMenu::setCursorSource([&c] { return c.point; });
        Window::PopupMenu::setTracker([](const Window::PopupMenu&, Window::MenuPoint) { return 40000u; });
        Ui::Rect frame, client;
        Window::PopupMenu menu;
        menu.insertItem(L"開く", [&] {
            DialogTemplate dialog;
            dialog.title = L"枠";
            dialog.addItem<Dialog::DialogItemText>(nullptr, L"", false);
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
                frame = Ui::Testing::dialogFrameRect(handle);
                client = Ui::dialogGeometry(handle);
            });
            dialog.create(0, owner);
        });
        menu.show();
        Window::PopupMenu::setTracker(nullptr);
        Window::PopupMenu::setCursorSource(nullptr);
        // Stays 0 if the menu's command or the script did not run. Stopping here avoids comparing
        // positions of a dialog that was not opened.
        ASSERT_GT(frame.width, 0);
        // The frame is part of what has to fit.
        EXPECT_GE(frame.width, client.width);
        EXPECT_GE(frame.height, client.height);
        EXPECT_EQ(frame.x, c.right ? outer.x + outer.width - frame.width : c.point.x);
        EXPECT_EQ(frame.y, c.bottom ? outer.y + outer.height - frame.height : c.point.y);
    }
    Ui::destroyWindow(owner);
}

// The restored rectangle of the owner is 400 by 300, much smaller than the maximised one. Both the
// centring and the holding at the edges must use the window as it stands on the screen.
TEST_F(DialogLayout, ADialogIsPlacedAgainstItsOwnerAsItStandsMaximised) {
    Ui::WindowOptions options;
    options.title = L"持ち主";
    options.rect = {100, 100, 400, 300};
    const Ui::WindowHandle owner =
        Ui::createWindow(options, [](Ui::WindowHandle w, Ui::Message m, std::uintptr_t wParam, std::intptr_t lParam) {
            return Ui::defaultWindowProc(w, m, wParam, lParam);
        });
    ASSERT_NE(owner, 0u);
    Ui::showWindow(owner, Ui::ShowCommand::Normal);
    Ui::showWindow(owner, Ui::ShowCommand::Maximized);
    // Gives the desktop a few rounds to carry out the maximising before the geometry is read.
    for (int i = 0; i < 3; ++i) Ui::processPendingMessages();
    ASSERT_TRUE(Ui::isMaximized(owner));
    const Ui::Rect standing = Ui::Testing::currentClientGeometry(owner);
    // Must be clearly more than the restored width of 400; otherwise the test could not tell the
    // two rectangles apart.
    ASSERT_GT(standing.width, 500);

    // Centred (two rows): on the middle of the maximised window, not of the rectangle it is restored to.
    DialogTemplate centred;
    centred.title = L"中央";
    centred.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    centred.addItem<Dialog::DialogItemText>(nullptr, L"", false);
    Ui::Rect middle;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) { middle = Ui::dialogGeometry(handle); });
    centred.create(0, owner);

    // At the menu's point far beyond the window: held inside the maximised window's right and bottom edges.
    const Ui::Rect corner = openFromMenuAt({50000, 40000}, owner);
    Ui::destroyWindow(owner);

    // The desktop's frame may shift either by a few pixels.
    EXPECT_NEAR(middle.x + middle.width / 2, standing.x + standing.width / 2, 8);
    EXPECT_NEAR(middle.y + middle.height / 2, standing.y + standing.height / 2, 8);
    EXPECT_NEAR(corner.x + corner.width, standing.x + standing.width, 8);
    EXPECT_NEAR(corner.y + corner.height, standing.y + standing.height, 8);
}

// An item that keeps the dialog it was made in.
class ParentKeepingItem : public Dialog::DialogItemText {
public:
    ParentKeepingItem() : DialogItemText(nullptr, L"", false) {}
    void create(Ui::ControlHandle madeIn, int x, int y, int cellWidth, int cellHeight) override {
        // Stored before the real creation, so the handle is known to the test even when the layout
        // fails later and the dialog has reset its own handle.
        parent = madeIn;
        DialogItemText::create(madeIn, x, y, cellWidth, cellHeight);
    }
    Ui::ControlHandle parent = 0;
};

// An item type that provides none of the operations.
class BareItem : public Dialog::DialogItem {
public:
    using DialogItem::DialogItem;
};

// The first item creates its field, then the second throws from its create. The exception must
// reach the caller, and by then the window, the first field and its subclass must be gone.
TEST_F(DialogLayout, ALayoutThatFailsTakesItsDialogAndTheControlsMadeSoFarWithIt) {
    DialogTemplate dialog;
    dialog.title = L"失敗";
    auto* first = dialog.addItem<ParentKeepingItem>();
    int destroyHeard = 0;
    // Counts how often the field's end is heard: 1 shows that the filter was still informed during
    // the cleanup, and not twice.
    first->messageFilter = [&](Ui::ControlHandle, const Ui::ControlEvent& event) {
        if (event.kind == Ui::ControlEvent::Kind::Destroy) ++destroyHeard;
        return false;
    };
    // This type overrides nothing, so its creation ends in the base class, which reports that the
    // operation is not implemented.
    dialog.addItem<BareItem>(L"項目");
    std::string error;
    try {
        dialog.create();
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("not implement."), std::string::npos) << error;
    EXPECT_NE(error.find("Dialog::DialogItem::create"), std::string::npos) << error;
    // Without a real parent handle the next check would hold trivially, as 0 names no control
    // either.
    ASSERT_NE(first->parent, 0u);
    EXPECT_FALSE(Ui::isControl(first->parent));
    EXPECT_FALSE(Ui::isControl(first->control));
    EXPECT_EQ(destroyHeard, 1);
    EXPECT_EQ(first->subclass.window(), 0u);
    EXPECT_EQ(dialog.dialog, 0u);
}

// With no answer scripted, the dialog does not wait for a user: it is cancelled, the text stays as
// it was, and the title is still recorded.
TEST_F(DialogLayout, AnUnscriptedDialogIsCancelledAndRecorded) {
    DialogTemplate dialog;
    dialog.title = L"無人";
    auto* text = dialog.addItem<Dialog::DialogItemText>(nullptr, L"元", false);
    EXPECT_FALSE(dialog.create());
    EXPECT_EQ(text->text, L"元");
    EXPECT_EQ(Ui::Testing::takeDialogs(), (std::vector<std::wstring>{L"無人"}));
}

// Without a control to attach to, the failure names the call, the invalid handle and the place, not the
// last error some earlier call left behind.
TEST(DialogControlFailure, AnUnknownParentOrControlIsReportedAsAnInvalidHandle) {
    // This test uses no fixture, so it has to set up the application itself before any call to the
    // platform.
    ASSERT_TRUE(Ui::ensureApplication());
    const auto failure = [](const std::function<void()>& call) {
        // Clears the last error, so that the expected reason has to come from the failing call
        // itself and not from anything left over.
        errno = 0;
        try {
            call();
        } catch (const System::Exception::Error& error) {
            return std::string(error.what());
        }
        // A text that contains none of the expected parts, so a call that does not throw fails all
        // three checks and names the cause in their output.
        return std::string("no exception");
    };
    struct Case {
        const char* call;
        const char* place;
        std::function<void()> run;
    };
    Window::Subclass subclass;
    const Case cases[] = {
        {"CreateWindowExW", "Dialog::DialogItem::createControl",
         [] { Dialog::DialogItem::createControl(987654, Kind::Edit, 0, L"", 1, 0, 0, 10, 10); }},
        {"SetWindowSubclass", "Window::Subclass::registerProc",
         [&subclass] { subclass.registerProc(987654, [](auto&, auto, const auto&) { return false; }); }},
    };
    for (const Case& entry : cases) {
        const std::string text = failure(entry.run);
        EXPECT_NE(text.find(std::string(entry.call) + "() failed."), std::string::npos) << text;
        // 0x80070006 is Win32 error 6 in the form of an HRESULT, and the line after it is the
        // system's text for that error. The code and the text have to stand together.
        EXPECT_NE(text.find("HRESULT: 0x80070006\nThe handle is invalid."), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("[Place]\n") + entry.place + "()"), std::string::npos) << text;
    }
}

}  // namespace
