/*
 * Checks message boxes, posted errors, modal disabling and dialogs without a user: the hooks in
 * Platform::Ui::Testing record what would have been shown and can script the answers. A test
 * starts with cleared hooks and without a main window; createMainWindow builds the services that
 * provide one. After calling the Dialog functions the test takes the recorded requests and checks
 * their text, caption and owner. Reports made on a worker thread wait for the main thread, so
 * those tests post a quit message and run the loop before they look.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/TestHooks.h"
#include "support/LogCapture.h"
#include "support/TestLanguage.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/FileDialog.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/MessageBox.h"
#include "system/ModalHost.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/ModalDisabler.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/dialog/DialogTemplate.h"

namespace {

using Platform::Ui::MessageBoxButtons;
using Platform::Ui::MessageBoxIcon;
using Platform::Ui::MessageBoxResult;
using Platform::Ui::Testing::takeMessageBoxes;

// Holds the services as optionals that stay empty until createMainWindow, so a test can also cover
// the time before the main window exists or end a service early.
class DialogTest : public ::testing::Test {
protected:
    // The application has to exist before anything else here; if it cannot be made, the fatal
    // assertion skips the test body. The reset drops recordings and scripted answers left by
    // earlier tests.
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::reset();
    }
    // Services go in the reverse order of their creation, and resetting one that a test already
    // removed does nothing. The queue is emptied after that: posting a quit message first makes
    // the following loop return instead of waiting for input, so no leftover message reaches the
    // next test.
    void TearDown() override {
        service.reset();
        dispatcher.reset();
        events.reset();
        Platform::Ui::processPendingMessages();
        Platform::Ui::postQuitMessage(0);
        Platform::Ui::runMessageLoop();
        Platform::Ui::Testing::reset();
    }
    // Builds the services in the order events, mouse service, window service, which TearDown
    // reverses, and returns the main window's handle. Calling it a second time in one test would
    // destroy and rebuild each service in place.
    Window::WindowHandle createMainWindow() {
        events.emplace();
        dispatcher.emplace();
        service.emplace();
        return Window::WindowService::mainWindowHandle();
    }

    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<Window::WindowMouseService> dispatcher;
    std::optional<System::Singleton<Window::WindowService>> service;
};

// Errors during start-up must still be visible, so both functions show a box with owner 0 instead
// of waiting for a window. The log gets the same text behind a fixed first line, filed under the
// function that reported it.
TEST_F(DialogTest, BeforeTheMainWindowBoxesHaveNoOwner) {
    ::Test::LogCapture log;
    Dialog::showError("start-up failed: %d", 5);
    Dialog::showException(std::runtime_error("no device"));
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.request.owner, 0u);
        EXPECT_EQ(box.request.icon, MessageBoxIcon::Error);
        EXPECT_EQ(box.request.buttons, MessageBoxButtons::Ok);
    }
    EXPECT_EQ(boxes[0].request.text, L"start-up failed: 5");
    EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
    EXPECT_EQ(boxes[1].request.text, L"no device");
    // Exceptions get the longer caption with the version in it; plain errors get the name alone.
    EXPECT_EQ(boxes[1].request.caption, L"Mobrix Tavlek2 [2.0beta38] : Application Exception");

    const auto errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].place, "Dialog::showError");
    EXPECT_EQ(errors[0].message, "show error dialog.\nstart-up failed: 5");
    EXPECT_EQ(errors[1].place, "Dialog::showException");
    EXPECT_EQ(errors[1].message, "show exception dialog.\nno device");
}

TEST_F(DialogTest, BoxesAreOwnedByTheMainWindowWhichIsDisabledMeanwhile) {
    const Window::WindowHandle main = createMainWindow();
    // In the wide form %s takes a wide string.
    Dialog::showError(L"%s: %d", L"ファイル", 3);
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.owner, main);
    EXPECT_EQ(boxes[0].request.text, L"ファイル: 3");
    // ownerEnabled was recorded while the box was open. The check after it looks at the window
    // now, so the pair shows both the holding and the release.
    EXPECT_FALSE(boxes[0].ownerEnabled) << "the modal disabler held the main window";
    EXPECT_TRUE(Platform::Ui::isWindowEnabled(main)) << "enabled again afterwards";
}

// The boxes sit below the windows: the window service lends them its main window while it exists, and
// takes it back when it goes (no box is owned by a window that is gone).
TEST_F(DialogTest, TheWindowServiceLendsItsMainWindowOnlyWhileItExists) {
    const Window::WindowHandle main = createMainWindow();
    ASSERT_NE(Dialog::modalHost(), nullptr);
    EXPECT_EQ(Dialog::modalOwner(), main);
    // Only the window service goes; the event and mouse services stay alive, so the change in
    // owner comes from it alone.
    service.reset();
    EXPECT_EQ(Dialog::modalHost(), nullptr);
    // The box is still shown after the host is gone, just without an owner. The 1 is the default
    // button, which has to arrive unchanged in the recorded request.
    Dialog::showMessageBox({L"after", L"c", MessageBoxButtons::YesNo, MessageBoxIcon::Question, 1, false});
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.owner, 0u);
    EXPECT_EQ(boxes[0].request.defaultButton, 1);
}

TEST_F(DialogTest, ConfirmDefaultsToCancelUnlessOkIsDefault) {
    createMainWindow();
    // With no answer scripted, the box is answered by its default button, so these two calls show
    // which button confirm made the default.
    EXPECT_FALSE(Dialog::confirm(L"上書きしますか?", false));
    EXPECT_TRUE(Dialog::confirm(L"上書きしますか?", true));
    // A scripted answer serves the next box. Both are chosen against the default, so the result
    // must follow the button pressed and not the default: Ok with a Cancel default, then Cancel
    // with an Ok default.
    Platform::Ui::Testing::scriptMessageBoxAnswer(MessageBoxResult::Ok);
    EXPECT_TRUE(Dialog::confirm(L"x", false));
    Platform::Ui::Testing::scriptMessageBoxAnswer(MessageBoxResult::Cancel);
    EXPECT_FALSE(Dialog::confirm(L"x", true));
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].request.buttons, MessageBoxButtons::OkCancel);
    EXPECT_EQ(boxes[0].request.icon, MessageBoxIcon::Warning);
    EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
    EXPECT_EQ(boxes[0].request.text, L"上書きしますか?");
}

TEST_F(DialogTest, LongTextsAreCutTo1023Characters) {
    // The limit applies to the finished text: here the format is two characters long and the
    // argument brings in the 2000.
    const std::wstring longText(2000, L'x');
    Dialog::showError(L"%s", longText);
    Dialog::showError("%s", std::string(2000, 'y'));
    // A narrow text is cut at 1023 bytes, never inside a character, and a text that is no UTF-8 at all
    // (stray continuation bytes from a foreign file name) is still cut there rather than to nothing.
    std::string japanese;
    // Each character takes 3 bytes, so the text is 2100 bytes long. The cut at 1023 bytes leaves
    // 1023 / 3 = 341 whole characters, as expected below.
    for (int i = 0; i < 700; ++i) japanese += "\xe3\x81\x82";
    Dialog::showError("%s", japanese);
    // Every byte is a continuation byte without a lead byte. Code that steps back to find the
    // start of a character would find none and could end with an empty text.
    const std::string stray(2000, '\xb0');
    Dialog::showError("%s", stray);
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].request.text, std::wstring(1023, L'x'));
    EXPECT_EQ(boxes[1].request.text, std::wstring(1023, L'y'));
    EXPECT_EQ(boxes[2].request.text, std::wstring(341, L'\u3042'));
    // The expected text goes through the same conversion, so this fixes where the cut falls and
    // not how invalid bytes are displayed.
    EXPECT_EQ(boxes[3].request.text, System::utf8ToWide(stray.substr(0, 1023)));
}

// The fatal form appends its note after a blank line and otherwise looks like an ordinary
// exception, with the same caption and log heading. It returns to the caller, as the checks after
// it rely on.
TEST_F(DialogTest, FatalExceptionCarriesTheBackupNote) {
    ::Test::LogCapture log;
    createMainWindow();
    Dialog::showFatalException(std::runtime_error("壊れた"));
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, L"壊れた\n\nプロジェクトをバックアップしてアプリケーションを終了します");
    EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2 [2.0beta38] : Application Exception");
    const auto errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message,
              "show exception dialog.\n壊れた\n\nプロジェクトをバックアップしてアプリケーションを終了します");
}

TEST_F(DialogTest, PostedErrorsAndExceptionsAreShownOnTheMainThread) {
    createMainWindow();
    // Joining the thread before looking makes sure both reports are already queued, so the empty
    // list means they are waiting and not that they are late.
    std::thread([] {
        Dialog::postError(L"%s failed (%d%%)", L"保存", 50);
        Dialog::postException(std::runtime_error("from a worker"));
    }).join();
    EXPECT_TRUE(takeMessageBoxes().empty()) << "nothing shown before the loop runs";
    // The quit message is posted after the reports, so the loop still handles both boxes and then
    // returns. Without it the loop would have nothing to end it.
    Platform::Ui::postQuitMessage(0);
    Platform::Ui::runMessageLoop();
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Formatted once, where it was posted: the percent sign stays.
    EXPECT_EQ(boxes[0].request.text, L"保存 failed (50%)");
    EXPECT_EQ(boxes[1].request.text, L"from a worker");
    EXPECT_EQ(boxes[1].request.caption, L"Mobrix Tavlek2 [2.0beta38] : Application Exception");
}

// A worker thread that reports straight away, instead of posting, still reaches the user: the box opens on
// the main thread once its loop runs.
TEST_F(DialogTest, ErrorsShownFromAWorkerThreadReachTheMainThread) {
    const Window::WindowHandle main = createMainWindow();
    std::thread([] {
        Dialog::showError(L"%s: 100%%", L"書き出し");
        Dialog::showError("narrow %d", 7);
        Dialog::showException(std::runtime_error("worker exception"));
    }).join();
    EXPECT_TRUE(takeMessageBoxes().empty()) << "nothing shown on the worker";
    Platform::Ui::postQuitMessage(0);
    Platform::Ui::runMessageLoop();
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    // The "%%" became one percent sign on the worker. The text must not be used as a format again
    // on the main thread.
    EXPECT_EQ(boxes[0].request.text, L"書き出し: 100%");
    EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
    EXPECT_EQ(boxes[1].request.text, L"narrow 7");
    EXPECT_EQ(boxes[2].request.text, L"worker exception");
    EXPECT_EQ(boxes[2].request.caption, L"Mobrix Tavlek2 [2.0beta38] : Application Exception");
    // The owner is the main window, just as for a report made on the main thread.
    for (const auto& box : boxes) {
        EXPECT_EQ(box.request.owner, main);
        EXPECT_EQ(box.request.icon, MessageBoxIcon::Error);
    }
}

TEST_F(DialogTest, PostingWithoutAMainWindowOnlyLogs) {
    ::Test::LogCapture log;
    // There is no window to post to, so the text survives in the log alone. Messages are still
    // processed before the check, to catch a box that would open late.
    Dialog::postError(L"lost %d", 1);
    Platform::Ui::processPendingMessages();
    EXPECT_TRUE(takeMessageBoxes().empty());
    const auto errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "show error dialog.\nlost 1");
}

// A disabler has to remember whether it was the one that disabled the window. The inner one finds
// it disabled already and must leave it so when it closes; the outer one, which did the disabling,
// enables it.
TEST_F(DialogTest, NestedDisablersReEnableOnlyWhatTheyDisabled) {
    const Window::WindowHandle main = createMainWindow();
    {
        Window::ModalDisabler outer;
        EXPECT_FALSE(Platform::Ui::isWindowEnabled(main));
        {
            Window::ModalDisabler inner;
            EXPECT_FALSE(Platform::Ui::isWindowEnabled(main));
        }
        EXPECT_FALSE(Platform::Ui::isWindowEnabled(main)) << "the inner disabler re-enabled the window";
    }
    EXPECT_TRUE(Platform::Ui::isWindowEnabled(main));

    // A window that was disabled before stays disabled.
    Platform::Ui::enableWindow(main, false);
    { Window::ModalDisabler disabler; }
    EXPECT_FALSE(Platform::Ui::isWindowEnabled(main));
    // Hands the window over to teardown in its normal state.
    Platform::Ui::enableWindow(main, true);
}

// Runs the case twice, with the owned window active and then with the main window active, so that
// a disabler which always returned to the same window would fail one of the rounds.
TEST_F(DialogTest, AClosingDisablerGivesTheForegroundBackToTheWindowThatWasActive) {
    const Window::WindowHandle main = createMainWindow();
    Platform::Ui::WindowOptions options;
    options.title = L"over the main window";
    options.owner = main;
    // The procedure forwards every message to the default handling, so the window adds no
    // behaviour of its own.
    const Window::WindowHandle other = Platform::Ui::createWindow(
        options, [](Window::WindowHandle window, Platform::Ui::Message message, std::uintptr_t w, std::intptr_t l) {
            return Platform::Ui::defaultWindowProc(window, message, w, l);
        });
    ASSERT_NE(other, 0u);
    Platform::Ui::showWindow(other, Platform::Ui::ShowCommand::Normal);
    for (const Window::WindowHandle active : {other, main}) {
        Platform::Ui::setForegroundWindow(active);
        Platform::Ui::processPendingMessages();
        // The starting point has to be certain. If the window never became active, the final check
        // would prove nothing.
        ASSERT_EQ(Platform::Ui::foregroundWindow(), active);
        {
            Window::ModalDisabler disabler;
            // The dialog's own window takes the foreground meanwhile.
            Platform::Ui::setForegroundWindow(active == main ? other : main);
            Platform::Ui::processPendingMessages();
        }
        // Messages are processed again once the disabler is gone, so that the foreground change it
        // asked for has taken effect before the check.
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(Platform::Ui::foregroundWindow(), active);
    }
    // The owned window is removed before teardown takes away its owner.
    Platform::Ui::destroyWindow(other);
}

// A dialog whose run ends by an exception still gives the windows back: the main window was held while it
// was open and takes input again once the failure leaves the dialog.
TEST_F(DialogTest, ADialogEndedByAnExceptionEnablesTheWindowsAgain) {
    const Window::WindowHandle main = createMainWindow();
    Dialog::DialogTemplate dialog;
    dialog.title = L"壊れる";
    dialog.addConfirmButton(L"OK", L"キャンセル");
    bool heldMeanwhile = false;
    // The callback runs while the dialog is open, which makes it the place to see the window held.
    // Its exception then leaves through create(), past the code that gives the windows back.
    Platform::Ui::Testing::scriptDialogAnswer([&](Platform::Ui::ControlHandle) {
        heldMeanwhile = !Platform::Ui::isWindowEnabled(main);
        throw std::runtime_error("broken");
    });
    // The exception must arrive with its own type and not be swallowed by the modal loop.
    EXPECT_THROW(dialog.create(), std::runtime_error);
    EXPECT_TRUE(heldMeanwhile);
    EXPECT_TRUE(Platform::Ui::isWindowEnabled(main));
}

// A dialog opened from another runs its own modal loop inside the first one's: the windows stay held when the
// inner one closes, by its button or by a failure, and come back only when the outer one closes.
TEST_F(DialogTest, ADialogOpenedFromAnotherHoldsTheWindowsUntilTheOuterOneCloses) {
    const Window::WindowHandle main = createMainWindow();
    Platform::Ui::Testing::takeDialogs();  // those of earlier tests
    // The first round closes the inner dialog by its button, the second by an exception. The
    // results must be the same for the main window.
    for (const bool innerFails : {false, true}) {
        bool heldInInner = false, heldAfterInner = false;
        // Answers the outer dialog: the inner one is built and run inside this callback, so its
        // modal loop is nested in the outer one's.
        Platform::Ui::Testing::scriptDialogAnswer([&](Platform::Ui::ControlHandle) {
            Dialog::DialogTemplate inner;
            inner.title = L"内側";
            inner.addConfirmButton(L"OK", L"キャンセル");
            // Scripted from within the outer answer, just before inner.create(), so the next
            // dialog to open, the inner one, picks it up.
            Platform::Ui::Testing::scriptDialogAnswer([&](Platform::Ui::ControlHandle) {
                heldInInner = !Platform::Ui::isWindowEnabled(main);
                if (innerFails) throw std::runtime_error("inner");
            });
            // The exception is caught here, inside the outer dialog's answer, so the outer dialog
            // itself still closes normally.
            if (innerFails)
                EXPECT_THROW(inner.create(), std::runtime_error);
            else
                inner.create();
            // The deciding moment: the inner dialog is closed and the outer one still open, so the
            // main window must not be enabled yet.
            heldAfterInner = !Platform::Ui::isWindowEnabled(main);
        });
        Dialog::DialogTemplate outer;
        outer.title = L"外側";
        outer.addConfirmButton(L"OK", L"キャンセル");
        outer.create();
        EXPECT_TRUE(heldInInner) << innerFails;
        EXPECT_TRUE(heldAfterInner) << "the inner dialog gave the main window back; failing: " << innerFails;
        EXPECT_TRUE(Platform::Ui::isWindowEnabled(main)) << innerFails;
        // Dialogs are recorded in the order they opened. Taking them also empties the record, so
        // the second round again sees two titles and not four.
        EXPECT_EQ(Platform::Ui::Testing::takeDialogs(), (std::vector<std::wstring>{L"外側", L"内側"}));
    }
}

// The original text is the key in the language file. Boxes look in the [Message] section and the
// file dialog's title comes from [Dialog].
TEST_F(DialogTest, WideTextsAreTranslatedWhileALanguageIsLoaded) {
    {
        ::Test::TestLanguage language(
            "[Message]\n上書きしますか?=Overwrite?\n保存できません=Cannot save\n[Dialog]\n名前を付けて保存=Save as\n");
        // Without an active translation the checks below would fail for a reason that has nothing
        // to do with dialogs, so the test stops here.
        ASSERT_TRUE(Translate::translationActive);
        createMainWindow();

        EXPECT_FALSE(Dialog::confirm(L"上書きしますか?", false));
        Dialog::showError(L"%s", L"保存できません");
        // This text has no entry in the language, so it has to be shown as it is and not as an
        // empty box.
        Dialog::showError(L"%s", L"訳のない文");
        Dialog::showError("%s", "保存できません");  // the narrow form is not translated
        std::wstring path = L"/tmp/a.mbp2";
        // The filter contains zero characters as separators, so its length is given: P, zero, the
        // seven characters of *.mbp2 less one, and two closing zeros make 10 in all. A plain
        // literal would end after the P.
        Dialog::saveFileDialog(path, std::wstring(L"P\0*.mbp2\0\0", 10), L"名前を付けて保存", true, 0);
        // The services are ended inside the block, while the language they were created under is
        // still loaded. TearDown then finds them empty.
        service.reset();
        dispatcher.reset();
        events.reset();
    }

    // Read after the language is gone: the recorded texts are still in translation, so the lookup
    // happened when each box was shown.
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].request.text, L"Overwrite?");
    EXPECT_EQ(boxes[1].request.text, L"Cannot save");
    EXPECT_EQ(boxes[2].request.text, L"訳のない文");
    EXPECT_EQ(boxes[3].request.text, L"保存できません");
    const auto dialogs = Platform::Ui::Testing::takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].request.title, L"Save as");
}

}  // namespace
