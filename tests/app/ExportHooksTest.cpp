// What the program's other parts read of a running export, through the hooks the program installs: the
// caches (their waveform builds pause), the project commands (automatic backups and restarts wait); and
// the File menu's export as the running program starts it and the user stops it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ProgramFixture.h"
#include "ProgramRun.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/commands/ProjectCommands.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/TrayIcon.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "render/CacheHooks.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/ApplicationFlags.h"
#include "system/FileName.h"
#include "system/Logger.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowFooter.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace {

namespace Ui = Platform::Ui;

class ExportHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        ::Test::resetProgramState();
        ::Test::makeProgramFolder(dir.path(), false);
        dir.write("style.conf",
                  "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nTimeGaugeHeight=24\n"
                  "LayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n");
    }
    void TearDown() override { ::Test::endProgramRun(); }
    static std::vector<std::string> loggedLines() { return ::Test::loggedLines(); }

    ::Test::TempDir dir;
};

struct Flags {
    bool output = false;
    bool caches = false;
    bool commands = false;
};

TEST_F(ExportHooksTest, ARunningExportPausesWaveformsBackupsAndRestarts) {
    Flags before, during, after;
    bool restartedDuring = true;
    std::vector<std::string> logged;
    ProgramTest::runProgramWith([&] {
        Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
        ASSERT_NE(output, nullptr);
        ASSERT_NE(commands, nullptr);
        const auto read = [&] {
            return Flags{output->isOutputting(), Cache::CacheHooks::instance().isExporting(),
                         commands->isExporting && commands->isExporting()};
        };
        before = read();
        Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
        scene.width = 16;
        scene.height = 16;
        scene.length = 2;
        Ui::Testing::scriptFileDialogAnswer(
            {Ui::FileDialogStatus::Chosen, System::utf8ToWide((dir.path() / "out.avi").string())});
        output->outputFile(0);
        // The run lasts until its end on the main thread, which is busy here.
        during = read();
        commands->start.applicationRestart();
        restartedDuring = System::ApplicationFlags::restart.load();
        output->flushWorker();
        output->outputFileEnd();
        after = read();
        logged = loggedLines();
    });
    EXPECT_FALSE(before.output || before.caches || before.commands);
    EXPECT_TRUE(during.output);
    EXPECT_TRUE(during.caches);
    EXPECT_TRUE(during.commands);
    EXPECT_FALSE(restartedDuring);
    bool refused = false;
    for (const std::string& line : logged)
        refused = refused || line.find("can not restart because output file") != std::string::npos;
    EXPECT_TRUE(refused);
    EXPECT_FALSE(after.output || after.caches || after.commands);
    // Once the program has gone, the caches' hook is gone with it.
    EXPECT_FALSE(Cache::CacheHooks::instance().isExporting());
}

bool anyLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A scene far longer than a test takes to stop its export.
Edit::Scene& longScene() {
    Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
    scene.width = 16;
    scene.height = 16;
    scene.length = 100000;
    return scene;
}

// What a right click on the main window showed while an export runs: its popup menu, whose one item is
// chosen, and the question boxes after it, answered OK.
struct StopByMenu {
    std::vector<Ui::MenuItems> menus;
    std::vector<Ui::Testing::MessageBoxRecord> boxes;
};
StopByMenu rightClickAndStop() {
    const Ui::WindowHandle main = Ui::mainWindow();
    Ui::Testing::takeMessageBoxes();
    Ui::Testing::takePopupMenus();
    Ui::Testing::scriptPopupMenuChoice(
        [](const Ui::MenuItems& shown) -> std::uint32_t { return shown.size() == 1 ? shown.front().id : 0; });
    Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Ok);
    Ui::Testing::sendMouseEvent(main, Ui::Testing::MouseEventKind::Press, 40, 60, Ui::Testing::RightButton, 0);
    Ui::Testing::sendMouseEvent(main, Ui::Testing::MouseEventKind::Release, 40, 60, Ui::Testing::RightButton, 0);
    Ui::processPendingMessages();
    StopByMenu shown{Ui::Testing::takePopupMenus(), Ui::Testing::takeMessageBoxes()};
    // The writer stops at its next frame; the end of the run comes from the main loop.
    Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output->isOutputting() && std::chrono::steady_clock::now() < until) Ui::processPendingMessages();
    return shown;
}

// The export as the running program starts it: a writer out of range is refused, a cancelled save dialog
// changes nothing, a chosen name starts the run (the name kept in the scene, the footer showing the
// progress, user input locked) and a second export is ignored meanwhile. Escape asks whether to stop and
// Cancel goes on; a right click offers the one item that stops, and OK after it ends the run as cancelled,
// with input unlocked and the footer cleared.
TEST_F(ExportHooksTest, TheFileMenusExportStartsLocksInputAndStopsOnTheUsersAnswer) {
    std::vector<std::string> refusals, afterDialogCancel, afterEnd;
    std::wstring storedName, footerDuring, footerAfter;
    bool outputtingAfterDialogCancel = true, lockedDuring = false, lockedAfter = true;
    std::size_t dialogsForSecondExport = 1;
    std::vector<Ui::Testing::MessageBoxRecord> escapeBoxes;
    StopByMenu stop;
    const std::wstring path = System::utf8ToWide((dir.path() / "stopped.avi").string());
    ProgramTest::runProgramWith([&] {
        Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        ASSERT_NE(output, nullptr);
        ASSERT_NE(windows, nullptr);
        for (const std::int32_t index : {-1, static_cast<std::int32_t>(output->writers().size())}) {
            try {
                output->outputFile(index);
            } catch (const std::exception& error) {
                refusals.push_back(error.what());
            }
        }
        Edit::Scene& scene = longScene();
        const std::wstring nameBefore = scene.outputFile;
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
        output->outputFile(0);
        outputtingAfterDialogCancel = output->isOutputting() || scene.outputFile != nameBefore;
        afterDialogCancel = loggedLines();

        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, path});
        output->outputFile(0);
        storedName = scene.outputFile;
        lockedDuring = !windows->isInputEnabled();
        footerDuring = windows->footer() ? windows->footer()->statusText() : L"";
        Ui::Testing::takeFileDialogs();
        output->outputFile(1);
        dialogsForSecondExport = Ui::Testing::takeFileDialogs().size();

        const Ui::WindowHandle main = Ui::mainWindow();
        constexpr int kEscape = 0x01000000;  // the toolkit's Escape key
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Cancel);
        Ui::Testing::sendKeyEvent(main, true, kEscape, 0, L"\x1b", false);
        Ui::Testing::sendKeyEvent(main, false, kEscape, 0, L"\x1b", false);
        Ui::processPendingMessages();
        escapeBoxes = Ui::Testing::takeMessageBoxes();
        stop = rightClickAndStop();
        lockedAfter = !windows->isInputEnabled();
        footerAfter = windows->footer() ? windows->footer()->statusText() : L"?";
        afterEnd = loggedLines();
    });
    ASSERT_EQ(refusals.size(), 2u);
    for (const std::string& refusal : refusals) {
        EXPECT_EQ(refusal.rfind("not found output plugin.", 0), 0u) << refusal;
        EXPECT_NE(refusal.find("Plugin::OutputService::outputFile"), std::string::npos) << refusal;
    }
    EXPECT_FALSE(outputtingAfterDialogCancel);
    EXPECT_FALSE(anyLine(afterDialogCancel, "export file start"));

    EXPECT_EQ(storedName, path);
    EXPECT_TRUE(lockedDuring);
    // The total is the writer's, which it may not have set yet.
    EXPECT_EQ(footerDuring.rfind(L"ファイル出力中 0.00% (0/", 0), 0u) << System::wideToUtf8(footerDuring);
    EXPECT_EQ(dialogsForSecondExport, 0u);

    ASSERT_EQ(escapeBoxes.size(), 1u);
    EXPECT_EQ(escapeBoxes[0].request.text, L"ファイル出力を中断しますか？");
    EXPECT_EQ(escapeBoxes[0].request.buttons, Ui::MessageBoxButtons::OkCancel);
    EXPECT_EQ(escapeBoxes[0].request.icon, Ui::MessageBoxIcon::Warning);
    EXPECT_NE(escapeBoxes[0].request.owner, Ui::WindowHandle{0});
    // Asked again: the Cancel left the run going.
    ASSERT_EQ(stop.menus.size(), 1u);
    ASSERT_EQ(stop.menus[0].size(), 1u);
    EXPECT_EQ(stop.menus[0][0].text, L"ファイル出力を中断");
    ASSERT_EQ(stop.boxes.size(), 1u);
    EXPECT_EQ(stop.boxes[0].request.text, L"ファイル出力を中断しますか？");

    EXPECT_TRUE(anyLine(afterEnd, "export file start : " + System::wideToUtf8(path)));
    EXPECT_TRUE(anyLine(afterEnd, "export file cancel"));
    EXPECT_FALSE(anyLine(afterEnd, "export file complete"));
    EXPECT_FALSE(lockedAfter);
    EXPECT_EQ(footerAfter, L"");
}

// With a language loaded, the running export speaks it: the footer's label and the stop question come from
// the Message table (the Dialog table's text of the same words is not the footer's), the stop item from
// the Menu table.
TEST_F(ExportHooksTest, TheExportsTextsComeFromTheLoadedLanguage) {
    dir.write("data/mobrix2.ini", "[Translate]\nLanguage=test\n");
    dir.write("data/Language/test.mbl2",
              "[Message]\nファイル出力中=Exporting\nファイル出力を中断しますか？=Stop the export?\n"
              "[Dialog]\nファイル出力中=Export panel\n[Menu]\nファイル出力を中断=Stop export\n");
    std::wstring footer;
    StopByMenu stop;
    ProgramTest::runProgramWith([&] {
        Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        ASSERT_NE(output, nullptr);
        ASSERT_NE(windows, nullptr);
        longScene();
        Ui::Testing::scriptFileDialogAnswer(
            {Ui::FileDialogStatus::Chosen, System::utf8ToWide((dir.path() / "spoken.avi").string())});
        output->outputFile(0);
        footer = windows->footer() ? windows->footer()->statusText() : L"";
        stop = rightClickAndStop();
    });
    // The total is the writer's, which it may not have set yet.
    EXPECT_EQ(footer.rfind(L"Exporting 0.00% (0/", 0), 0u) << System::wideToUtf8(footer);
    ASSERT_EQ(stop.menus.size(), 1u);
    ASSERT_EQ(stop.menus[0].size(), 1u);
    EXPECT_EQ(stop.menus[0][0].text, L"Stop export");
    ASSERT_EQ(stop.boxes.size(), 1u);
    EXPECT_EQ(stop.boxes[0].request.text, L"Stop the export?");
}

// An export chosen from the File menu's bar: while it runs the bar's menus are greyed, so that none of their
// commands can be chosen, and the footer's progress moves on by itself while the main loop runs; once the
// run has ended the bar takes its commands again.
TEST_F(ExportHooksTest, WhileTheMenusExportRunsTheBarIsGreyedAndTheFooterMovesOn) {
    bool started = false, saveChosenDuring = true, saveChosenAfter = false, endedInTime = false;
    std::vector<std::wstring> footers;
    ProgramTest::runProgramWith([&] {
        Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        ASSERT_NE(output, nullptr);
        ASSERT_NE(windows, nullptr);
        ASSERT_NE(windows->footer(), nullptr);
        ASSERT_FALSE(output->writers().empty());
        longScene();
        const Ui::WindowHandle main = Ui::mainWindow();
        const std::uint32_t avi = AppTest::barItemId(main, output->writers()[0]->name);
        ASSERT_NE(avi, 0u);
        Ui::Testing::scriptFileDialogAnswer(
            {Ui::FileDialogStatus::Chosen, System::utf8ToWide((dir.path() / "barred.avi").string())});
        ASSERT_TRUE(Ui::Testing::chooseMenuBarItem(main, avi));
        Ui::processPendingMessages();
        started = output->isOutputting();
        // The save command of the same bar: with a file dialog scripted for it, a save that slipped
        // through would ask for a name.
        const std::uint32_t save = AppTest::barItemId(main, L"プロジェクトを別名で保存");
        ASSERT_NE(save, 0u);
        Ui::Testing::takeFileDialogs();
        saveChosenDuring = Ui::Testing::chooseMenuBarItem(main, save);
        Ui::processPendingMessages();
        EXPECT_TRUE(Ui::Testing::takeFileDialogs().empty());

        // The progress is shown again every half second: a few changes within a wide margin.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (footers.size() < 3 && std::chrono::steady_clock::now() < until) {
            Ui::processPendingMessages();
            const std::wstring shown = windows->footer()->statusText();
            if (footers.empty() || footers.back() != shown) footers.push_back(shown);
        }
        // Escape, answered OK, stops the run.
        constexpr int kEscape = 0x01000000;  // the toolkit's Escape key
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Ok);
        Ui::Testing::sendKeyEvent(main, true, kEscape, 0, L"\x1b", false);
        Ui::Testing::sendKeyEvent(main, false, kEscape, 0, L"\x1b", false);
        const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (output->isOutputting() && std::chrono::steady_clock::now() < stopBy) Ui::processPendingMessages();
        endedInTime = !output->isOutputting();
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
        Ui::Testing::takeFileDialogs();
        saveChosenAfter = Ui::Testing::chooseMenuBarItem(main, save);
        Ui::processPendingMessages();
        Ui::Testing::takeFileDialogs();
    });
    EXPECT_TRUE(started);
    EXPECT_FALSE(saveChosenDuring);
    ASSERT_GE(footers.size(), 3u);
    for (const std::wstring& shown : footers)
        EXPECT_EQ(shown.rfind(L"ファイル出力中 ", 0), 0u) << System::wideToUtf8(shown);
    EXPECT_TRUE(endedInTime);
    EXPECT_TRUE(saveChosenAfter);
}

// An output size wider than any texture the GPU can make: no frame can be brought to the output size. Each
// such frame is logged with the reason and reaches the writer as no frame (the AVI writer keeps its place
// with black), the run ends as finished, and the editor goes on: the next export at the scene's own size
// writes its frames.
TEST_F(ExportHooksTest, AFrameThatCannotBeBroughtToTheOutputSizeIsLoggedAndTheEditorGoesOn) {
    bool firstEnded = false, secondEnded = false;
    std::vector<std::string> logged;
    const std::filesystem::path wide = dir.path() / "wide.avi", plain = dir.path() / "plain.avi";
    ProgramTest::runProgramWith([&] {
        Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        ASSERT_NE(output, nullptr);
        ASSERT_FALSE(output->writers().empty());
        Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
        scene.width = 16;
        scene.height = 16;
        scene.length = 2;
        scene.outputWidth = 20000;
        scene.outputHeight = 8;
        const Ui::WindowHandle main = Ui::mainWindow();
        const std::uint32_t avi = AppTest::barItemId(main, output->writers()[0]->name);
        ASSERT_NE(avi, 0u);
        const auto exportTo = [&](const std::filesystem::path& path) {
            Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, System::utf8ToWide(path.string())});
            EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(main, avi));
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            do {
                Ui::processPendingMessages();
            } while (output->isOutputting() && std::chrono::steady_clock::now() < until);
            return !output->isOutputting();
        };
        firstEnded = exportTo(wide);
        scene.outputWidth = 0;
        scene.outputHeight = 0;
        secondEnded = exportTo(plain);
        logged = loggedLines();
    });
    EXPECT_TRUE(firstEnded);
    EXPECT_TRUE(secondEnded);
    // Each of the three frames failed on its way to the output size, and says why.
    std::set<std::string> failedFrames;
    for (const std::string& line : logged) {
        const std::size_t at = line.find("[Plugin::OutputFile::getVideoImage] frame ");
        if (at != std::string::npos && line.find("CreateTexture2D") != std::string::npos)
            failedFrames.insert(line.substr(at + 42, 1));
    }
    EXPECT_EQ(failedFrames, (std::set<std::string>{"0", "1", "2"})) << testing::PrintToString(logged);
    int complete = 0;
    for (const std::string& line : logged) complete += line.find("export file complete") != std::string::npos;
    EXPECT_EQ(complete, 2);
    // Both files hold their three frames: black ones of the output size, then the scene's own.
    for (const auto& [path, width, height] : {std::tuple{wide, 20000u, 8u}, std::tuple{plain, 16u, 16u}}) {
        SCOPED_TRACE(path.string());
        const std::string bytes = ::Test::TempDir::read(path);
        ASSERT_GT(bytes.size(), 64u);
        std::uint32_t frames = 0, w = 0, h = 0;
        std::memcpy(&frames, bytes.data() + 32 + 16, 4);
        std::memcpy(&w, bytes.data() + 32 + 32, 4);
        std::memcpy(&h, bytes.data() + 32 + 36, 4);
        EXPECT_EQ(frames, 3u);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
}

}  // namespace

// An export that runs to its end in the running program tells the user with the notification balloon, in
// the loaded language; a second one soon after shows its own balloon.
TEST_F(ExportHooksTest, EachFinishedExportShowsTheBalloonInTheLoadedLanguage) {
    dir.write("data/mobrix2.ini", "[Translate]\nLanguage=test\n");
    dir.write("data/Language/test.mbl2", "[Message]\nファイル出力が完了しました=Export finished\n");
    Ui::Testing::simulateNotificationArea(true);
    std::vector<Ui::Testing::TrayBalloonRecord> balloons;
    bool shownAfterRuns = false, finished = false;
    ProgramTest::runProgramWith([&] {
        Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        ASSERT_NE(output, nullptr);
        Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
        scene.width = 16;
        scene.height = 16;
        scene.length = 2;
        finished = true;
        for (const char* name : {"first.avi", "second.avi"}) {
            Ui::Testing::scriptFileDialogAnswer(
                {Ui::FileDialogStatus::Chosen, System::utf8ToWide((dir.path() / name).string())});
            output->outputFile(0);
            // The end of the run comes from the main loop.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (output->isOutputting() && std::chrono::steady_clock::now() < until) Ui::processPendingMessages();
            finished = finished && !output->isOutputting();
        }
        balloons = Ui::Testing::takeTrayBalloons();
        shownAfterRuns = Ui::isTrayIconShown();
    });
    Ui::Testing::simulateNotificationArea(false);
    ASSERT_TRUE(finished);
    ASSERT_EQ(balloons.size(), 2u);
    for (const Ui::Testing::TrayBalloonRecord& balloon : balloons) {
        EXPECT_EQ(balloon.title, L"Mobrix Tavlek2");
        EXPECT_EQ(balloon.text, L"Export finished");
        EXPECT_EQ(balloon.milliseconds, 5000);
    }
    EXPECT_TRUE(shownAfterRuns);
}

namespace {

// The still-image writers under a language: the setting texts of the save dialog's panel, the writers'
// setting menu and dialogs, and the sequence writer's two questions come from the language's own tables (menu, dialog,
// message).
TEST_F(ExportHooksTest, TheImageWritersTextsComeFromTheLoadedLanguage) {
    dir.write("data/mobrix2.ini", "[Translate]\nLanguage=test\n");
    dir.write("data/Language/test.mbl2",
              "[Menu]\nPNGファイル(透過付き)=PNG with alpha\nPNGファイル(透過無し)=PNG opaque\n"
              "[Dialog]\nJPEG品質=Quality\nPNG透明色=Alpha:\nあり=on\nなし=off\n"
              "[Message]\n対応していないファイル拡張子です=Unsupported extension\n"
              "同名のファイルが存在しています\\n上書きしますか？=The files exist\\nOverwrite?\n");
    std::vector<std::wstring> settingTexts, menuItems, dialogTexts, boxes;
    const std::wstring folder = System::utf8ToWide(dir.path().string());
    std::filesystem::create_directories(dir.path() / "out");
    std::ofstream(dir.path() / "out" / "taken1.png") << "x";
    ProgramTest::runProgramWith([&] {
        Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        ASSERT_NE(output, nullptr);
        Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
        scene.length = 2;
        scene.selectFrameStart = 0;
        scene.selectFrameEnd = 1;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries) menuItems.push_back(entry.text);
            return 0;
        });
        const auto textOf = [](Ui::ControlHandle panel, int id) {
            for (Ui::ControlHandle c : Ui::Testing::childControls(panel))
                if (Ui::controlId(c) == id) return c;
            return Ui::ControlHandle{0};
        };
        // The panel's setting text of each writer; the PNG writer's menu opened from its settings button.
        for (const std::int32_t writer : {1, 2, 3}) {
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle panel) {
                const Ui::ControlHandle text = textOf(panel, Plugin::OutputPlugin::kSettingText);
                settingTexts.push_back(text ? Ui::controlText(text) : L"(none)");
                Ui::Testing::clickControl(textOf(panel, Plugin::OutputPlugin::kSettingButton));
            });
            // The JPEG and sequence writers' dialogs: their labels and choices, closed without a change.
            if (writer != 1)
                Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                    for (Ui::ControlHandle c : Ui::Testing::childControls(dialog)) {
                        if (Ui::kindOf(c) == Ui::ControlKind::Label) dialogTexts.push_back(Ui::controlText(c));
                        if (Ui::kindOf(c) == Ui::ControlKind::ComboBox)
                            for (const std::wstring& item : Ui::comboItems(c)) dialogTexts.push_back(item);
                    }
                    Ui::endDialog(dialog, 0);
                });
            Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
            output->outputFile(writer);
            EXPECT_FALSE(output->isOutputting());
        }
        // The sequence: a refused extension, then a name whose last file exists (the question answered
        // with its default, Cancel), then Cancel in the save dialog.
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::takeFileDialogs();
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, folder + L"/out/seq.jpeg"});
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, folder + L"/out/taken.png"});
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
        output->outputFile(3);
        EXPECT_FALSE(output->isOutputting());
        EXPECT_EQ(Ui::Testing::takeFileDialogs().size(), 3u) << "each refusal opens the save dialog again";
        for (const Ui::Testing::MessageBoxRecord& box : Ui::Testing::takeMessageBoxes())
            boxes.push_back(box.request.text);
        Window::PopupMenu::setTracker({});
    });
    EXPECT_EQ(settingTexts, (std::vector<std::wstring>{L"PNG with alpha", L"Quality:90", L"Alpha:on / Quality:90"}));
    EXPECT_EQ(menuItems, (std::vector<std::wstring>{L"PNG with alpha", L"PNG opaque"}));
    EXPECT_EQ(dialogTexts, (std::vector<std::wstring>{L"Quality", L"Alpha:", L"off", L"on", L"Quality"}));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Unsupported extension", L"The files exist\nOverwrite?"}));
}

}  // namespace
