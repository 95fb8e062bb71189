/*
 * Drives the file and folder dialogs through scripted answers instead of a user, then checks what
 * was requested of the platform and what came back to the caller. A test queues an answer, calls a
 * Dialog function, and takes the log of dialogs that were opened; with no answer queued the dialog
 * counts as cancelled. Panel tests also queue a callback that runs while the dialog is open and
 * clicks the panel's own controls. Answers, logs and message boxes are shared test state, so the
 * fixture resets them around each test, and a queued answer stays until a dialog uses it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/TestHooks.h"
#include "support/TempDir.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/FileDialog.h"
#include "system/FileDialogTemplate.h"
#include "system/Singleton.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

using Platform::Ui::FileDialogKind;
using Platform::Ui::FileDialogStatus;
using Platform::Ui::Testing::scriptFileDialogAnswer;
using Platform::Ui::Testing::takeFileDialogs;

// A filter multi-string, with its NULs.
template <std::size_t N>
std::wstring multiString(const wchar_t (&text)[N]) {
    // The explicit length keeps the embedded NULs, where a plain conversion would stop at the
    // first one. N counts the literal's implicit terminator too, so it is dropped: L"a\0b\0" has N
    // = 5 and gives four characters.
    return std::wstring(text, N - 1);
}

// Pairs of description and patterns, indexed from 0: project 0, image 1, all files 2. The expected
// filterIndex values below depend on this order, and the project pair supplies the default
// extension when no pair matches.
const std::wstring kFilter = multiString(L"ProjectFile (*.mbp2)\0*.mbp2\0Image\0*.png;*.jpg\0AllFile (*.*)\0*.*\0");

class FileDialogTest : public ::testing::Test {
protected:
    // The main window handle is read last, because it belongs to the window service created just
    // before.
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::reset();
        events.emplace();
        dispatcher.emplace();
        service.emplace();
        main = Window::WindowService::mainWindowHandle();
    }
    // The services go in the reverse order of their creation. Pending messages are then handled,
    // and a quit message is posted before the loop runs so that the loop returns instead of
    // waiting; running it also uses up that quit message before the next test.
    void TearDown() override {
        service.reset();
        dispatcher.reset();
        events.reset();
        Platform::Ui::processPendingMessages();
        Platform::Ui::postQuitMessage(0);
        Platform::Ui::runMessageLoop();
        Platform::Ui::Testing::reset();
    }

    // Optionals let SetUp and TearDown decide when each service starts and ends, rather than the
    // fixture's constructor and destructor.
    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<Window::WindowMouseService> dispatcher;
    std::optional<System::Singleton<Window::WindowService>> service;
    Window::WindowHandle main = 0;
};

// A name is cut to the dialog's name buffer, but the filter still follows the extension the whole path has,
// and a deep folder opens as it is instead of at a cut-off place with part of its name as the file name.
TEST_F(FileDialogTest, InitialPathChoosesFolderNameAndFilter) {
    // 303 characters: a slash, 150 d, a slash, 150 e, a slash. With shot.png added the path has
    // 311 and is cut to 259: the folder takes the first 152 and the name the remaining 107, all of
    // them e.
    const std::wstring deep = L"/" + std::wstring(150, L'd') + L"/" + std::wstring(150, L'e') + L"/";
    struct Case {
        std::wstring path;
        std::wstring folder;
        std::wstring name;
        int filterIndex;
        std::wstring suffix;
    };
    // The match ignores case, and the suffix is the first pattern of the matched pair, so shot.JPG
    // selects pair 1 but gets png. For notes.txt the *.* pair does not count as a match: the index
    // stays -1 and the suffix falls back to mbp2. Backslashes arrive as slashes. Paths that end in
    // a separator are all folder and are not cut, even beyond 259 characters.
    const Case cases[] = {
        {L"/data/projects/", L"/data/projects/", L"", -1, L"mbp2"},
        {L"C:\\data\\", L"C:/data/", L"", -1, L"mbp2"},
        {L"/data/shot.JPG", L"/data/", L"shot.JPG", 1, L"png"},
        {L"/data/scene.mbp2", L"/data/", L"scene.mbp2", 0, L"mbp2"},
        {L"notes.txt", L"", L"notes.txt", -1, L"mbp2"},
        {deep + L"shot.png", deep.substr(0, 152), std::wstring(107, L'e'), 1, L"png"},
        {deep, deep, L"", -1, L"mbp2"},
        {L"C:\\" + std::wstring(300, L'f') + L"\\", L"C:/" + std::wstring(300, L'f') + L"/", L"", -1, L"mbp2"},
    };
    for (const Case& c : cases) {
        std::wstring path = c.path;
        EXPECT_FALSE(Dialog::openFileDialog(path, kFilter));
        EXPECT_EQ(path, c.path) << "a cancelled dialog leaves the path";
        // Taking the log also empties it, so each round sees just its own dialog.
        const auto dialogs = takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        const auto& request = dialogs[0].request;
        EXPECT_EQ(request.kind, FileDialogKind::Open);
        EXPECT_EQ(request.folder, c.folder);
        EXPECT_EQ(request.fileName, c.name);
        EXPECT_EQ(request.filterIndex, c.filterIndex) << c.path;
        EXPECT_EQ(request.defaultSuffix, c.suffix) << c.path;
        EXPECT_EQ(request.owner, main);
        // The main window is disabled while the dialog is open; the check after the loop shows
        // that it is enabled again.
        EXPECT_FALSE(dialogs[0].ownerEnabled);
        ASSERT_EQ(request.filters.size(), 3u);
        EXPECT_EQ(request.filters[1].description, L"Image");
        EXPECT_EQ(request.filters[1].patterns, (std::vector<std::wstring>{L"*.png", L"*.jpg"}));
    }
    EXPECT_TRUE(Platform::Ui::isWindowEnabled(main));
}

// A pair whose first pattern is a bare "*." takes its default extension from the next pattern.
TEST_F(FileDialogTest, ABareStarDotPatternLeavesTheDefaultExtensionToTheNextPattern) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs. In the first pair "*." yields no extension, so *.PNG
    // supplies it, in lower case.
    const std::wstring filter = L"Image (*.png)\0*.;*.PNG\0Bare\0*.\0\0"s;
    const struct {
        std::wstring path;
        std::wstring suffix;
    } cases[] = {{L"/data/", L"png"}, {L"/data/a.png", L"png"}};
    for (const auto& c : cases) {
        std::wstring path = c.path;
        EXPECT_FALSE(Dialog::openFileDialog(path, filter));
        const auto dialogs = takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].request.defaultSuffix, c.suffix) << c.path;
    }
}

TEST_F(FileDialogTest, ChosenPathIsReturned) {
    scriptFileDialogAnswer({FileDialogStatus::Chosen, L"/home/user/new.mbp2"});
    std::wstring path = L"/home/user/";
    // The path names only a folder, so no pair matches and the default extension comes from the
    // first pair, mbp2.
    EXPECT_TRUE(Dialog::saveFileDialog(path, kFilter, L"名前を付けて保存", true, Dialog::kOverwritePrompt));
    EXPECT_EQ(path, L"/home/user/new.mbp2");
    const auto dialogs = takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].request.kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs[0].request.title, L"名前を付けて保存");
    EXPECT_TRUE(dialogs[0].request.confirmOverwrite);
    EXPECT_EQ(dialogs[0].request.defaultSuffix, L"mbp2");

    // Without the default extension the save dialog adds none.
    std::wstring other = L"/home/user/a.png";
    // The false turns the default extension off: a.png matches the image pair, yet the suffix
    // stays empty.
    Dialog::saveFileDialog(other, kFilter, L"", false, 0);
    EXPECT_EQ(takeFileDialogs().at(0).request.defaultSuffix, L"");
}

TEST_F(FileDialogTest, InvalidInitialNameReopensOnceWithAnEmptyName) {
    scriptFileDialogAnswer({FileDialogStatus::Chosen, L"/tmp/out.png"});
    // The tab makes the name invalid. The first dialog reports that without using the queued
    // answer, which the second dialog then takes; the retry drops the name but keeps the folder.
    std::wstring path = L"/tmp/bad\tname.png";
    EXPECT_TRUE(Dialog::saveFileDialog(path, kFilter, L"t", true, 0));
    EXPECT_EQ(path, L"/tmp/out.png");
    const auto dialogs = takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].answer.status, FileDialogStatus::InvalidFileName);
    EXPECT_EQ(dialogs[1].request.fileName, L"");
    EXPECT_EQ(dialogs[1].request.folder, L"/tmp/");
}

TEST_F(FileDialogTest, LongPathIsCutTo259Characters) {
    std::wstring path = L"/" + std::wstring(299, L'a');
    EXPECT_FALSE(Dialog::openFileDialog(path, kFilter));
    const auto dialogs = takeFileDialogs();
    ASSERT_FALSE(dialogs.empty());
    // The name is too long for a file name here, so the dialog opened again with an empty name.
    EXPECT_EQ(dialogs.front().request.fileName.size(), 258u);
    // Only the request is cut. The caller's string keeps its 300 characters after the cancel.
    EXPECT_EQ(path.size(), 300u);
}

TEST_F(FileDialogTest, FolderPickerStartsOnlyInAnExistingFolder) {
    ::Test::TempDir temp;
    std::wstring path = temp.path().wstring();
    EXPECT_FALSE(Dialog::selectFolder(path));
    EXPECT_EQ(path, temp.path().wstring());
    std::wstring missing = temp.path().wstring() + L"/missing";
    // Queued only after the first call, so that one is cancelled and leaves its path alone. The
    // missing folder is passed on as an empty start folder, and the choice still replaces the
    // path.
    scriptFileDialogAnswer({FileDialogStatus::Chosen, L"/chosen"});
    EXPECT_TRUE(Dialog::selectFolder(missing));
    EXPECT_EQ(missing, L"/chosen");
    const auto dialogs = takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].request.kind, FileDialogKind::Folder);
    EXPECT_EQ(dialogs[0].request.folder, temp.path().wstring());
    EXPECT_EQ(dialogs[1].request.folder, L"");
    EXPECT_TRUE(dialogs[1].ownerEnabled) << "the folder picker holds no disabler";
}

// A panel of two controls that records what the hook tells it.
class RecordingPanel : public Dialog::FileDialogTemplate {
public:
    // The handles are copied here because they are valid only while the dialog exists; hookWindow
    // is 0 again afterwards.
    void onInitialize() override {
        calls.push_back("initialize");
        handles = {hookWindow, fileDialog, okButton};
        addControl(PanelControl::Text, 1003, L"summary", {10, 0, 300, 20});
        addControl(PanelControl::Button, 1002, L"設定", {320, 0, 80, 20});
        setPanelHeight(40);
    }
    void onSize() override {
        calls.push_back("size");
        saveButton = okButtonRect();
    }
    void onDestroy() override { calls.push_back("destroy"); }
    // The call is recorded before either throw, so a failing command still shows in the list. Only
    // a command that succeeds reaches the text change, which the test reads back as proof that the
    // click arrived.
    void onCommand(std::int32_t control) override {
        calls.push_back("command " + std::to_string(control));
        if (failOnCommand) throw System::Exception::fromMessage("RecordingPanel::onCommand", "panel failure.", nullptr);
        if (faultOnCommand) throw std::logic_error("panel fault");
        setControlText(1003, L"changed");
    }

    std::vector<std::string> calls;
    std::vector<Handle> handles;
    Dialog::PanelRect saveButton;
    bool failOnCommand = false;   // the command's error: shown, the dialog stays
    bool faultOnCommand = false;  // a fault of the program's own: it ends the dialog
};

// Gives the first child with this id, or 0 when there is none.
Platform::Ui::ControlHandle childWithId(Platform::Ui::ControlHandle parent, int id) {
    for (Platform::Ui::ControlHandle c : Platform::Ui::Testing::childControls(parent))
        if (Platform::Ui::controlId(c) == id) return c;
    return 0;
}

TEST_F(FileDialogTest, PanelLivesWithTheSaveDialogAndHearsItsClicks) {
    RecordingPanel panel;
    std::wstring seen;
    Platform::Ui::Testing::scriptDialogAnswer([&](Platform::Ui::ControlHandle made) {
        EXPECT_EQ(made, panel.hookWindow);
        const Platform::Ui::ControlHandle button = childWithId(made, 1002);
        // Inside the callback a failed ASSERT leaves only the callback; the dialog and the rest of
        // the test go on.
        ASSERT_NE(button, 0u);
        Platform::Ui::setControlFocus(button);  // a focus change is no command
        Platform::Ui::Testing::clickControl(button);
        // Read while the dialog is still open, since its controls do not outlive it.
        seen = Platform::Ui::controlText(childWithId(made, 1003));
    });
    scriptFileDialogAnswer({FileDialogStatus::Chosen, L"/tmp/out.avi"});
    std::wstring path = L"/tmp/";
    EXPECT_TRUE(Dialog::saveFileDialog(path, kFilter, L"AVIファイル出力", &panel, true, Dialog::kOverwritePrompt));
    EXPECT_EQ(path, L"/tmp/out.avi");
    EXPECT_EQ(seen, L"changed");
    // One command entry for a focus change and a click shows that only the click counts.
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"initialize", "size", "command 1002", "destroy"}));
    ASSERT_EQ(panel.handles.size(), 3u);
    for (auto handle : panel.handles) EXPECT_NE(handle, 0u);
    EXPECT_GT(panel.saveButton.width, 0);
    EXPECT_GT(panel.saveButton.height, 0);
    EXPECT_EQ(panel.hookWindow, 0u) << "the handles are gone with the dialog";
    EXPECT_EQ(takeFileDialogs().size(), 1u);
}

TEST_F(FileDialogTest, PanelThatEndsTheDialogOrFailsCancelsIt) {
    RecordingPanel panel;
    Platform::Ui::Testing::scriptDialogAnswer(
        [](Platform::Ui::ControlHandle made) { Platform::Ui::endDialog(made, 0); });
    scriptFileDialogAnswer({FileDialogStatus::Chosen, L"/tmp/kept.avi"});
    std::wstring path = L"/tmp/first.avi";
    // Ending the hook window with 0 cancels the save although a chosen file is queued, and the
    // path is left as it was.
    EXPECT_FALSE(Dialog::saveFileDialog(path, kFilter, L"t", &panel, true, 0));
    EXPECT_EQ(path, L"/tmp/first.avi");
    // The file answer was not used by the cancelled dialog: the next dialog takes it.
    EXPECT_TRUE(Dialog::saveFileDialog(path, kFilter, L"t", nullptr, true, 0));
    EXPECT_EQ(path, L"/tmp/kept.avi");

    // A button's error is shown and the dialog goes on to its answer.
    panel.failOnCommand = true;
    // Discards earlier message boxes so that the count below covers only this dialog.
    Platform::Ui::Testing::takeMessageBoxes();
    Platform::Ui::Testing::scriptDialogAnswer(
        [](Platform::Ui::ControlHandle made) { Platform::Ui::Testing::clickControl(childWithId(made, 1002)); });
    scriptFileDialogAnswer({FileDialogStatus::Chosen, L"/tmp/chosen.avi"});
    EXPECT_TRUE(Dialog::saveFileDialog(path, kFilter, L"t", &panel, true, 0));
    EXPECT_EQ(path, L"/tmp/chosen.avi");
    const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].request.text.find(L"panel failure."), std::wstring::npos);
    panel.failOnCommand = false;

    // A fault ends the dialog and reaches the caller after the panel has gone.
    panel.faultOnCommand = true;
    // Without this, entries from the earlier dialogs would still be in the list.
    panel.calls.clear();
    Platform::Ui::Testing::scriptDialogAnswer(
        [](Platform::Ui::ControlHandle made) { Platform::Ui::Testing::clickControl(childWithId(made, 1002)); });
    scriptFileDialogAnswer({FileDialogStatus::Chosen, L"/tmp/never.avi"});
    // Unlike the System exception above, which becomes a message box, std::logic_error leaves
    // saveFileDialog, and the path keeps its previous value.
    EXPECT_THROW(Dialog::saveFileDialog(path, kFilter, L"t", &panel, true, 0), std::logic_error);
    EXPECT_EQ(path, L"/tmp/chosen.avi");
    EXPECT_EQ(panel.calls.back(), "destroy");
    Platform::Ui::Testing::reset();
}

// The panel's conversion of dialog units, open to the test.
class UnitPanel : public Dialog::FileDialogTemplate {
public:
    using FileDialogTemplate::dialogUnits;
};

// Expected pixels are units times the base size, divided by 4 across or 8 down and rounded to
// nearest. With a base width of 7, 5 units make 8.75 and so 9 pixels, where truncation would give
// 8. Several font sizes vary the base.
TEST_F(FileDialogTest, DialogUnitsBecomeTheNearestPixels) {
    for (const int pixels : {13, 15, 17}) {
        SCOPED_TRACE(pixels);
        Platform::Ui::setDialogFont(L"DejaVu Sans", pixels, false);
        // Four units across and eight down are the font's base units.
        const Dialog::PanelRect base = UnitPanel::dialogUnits(4, 8, 4, 8);
        // A base of 0 would make every expected value 0 and the comparisons below meaningless.
        ASSERT_GT(base.x, 0);
        ASSERT_EQ(base.width, base.x);
        ASSERT_EQ(base.height, base.y);
        for (const int units : {1, 2, 3, 5, 7, 10, 16, 18, 76, 325, 355}) {
            SCOPED_TRACE(units);
            const Dialog::PanelRect r = UnitPanel::dialogUnits(units, units, units, units);
            const int across = static_cast<int>(std::lround(units * base.x / 4.0));
            const int down = static_cast<int>(std::lround(units * base.y / 8.0));
            EXPECT_EQ(r, (Dialog::PanelRect{across, down, across, down}));
        }
    }
}

}  // namespace
