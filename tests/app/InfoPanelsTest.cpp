// The information surfaces as the program installs them: the status footer and the title from the
// style's templates, through the real service table, main window and event service.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/ProgramRun.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/ObjectListComponent.h"
#include "component/info/ExplorerComponent.h"
#include "component/info/HistogramComponent.h"
#include "component/info/LogComponent.h"
#include "component/info/StatusComponent.h"
#include "component/info/SystemInfoComponent.h"
#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Scene.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/FileBrowser.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopupList.h"
#include "platform/ui/TestHooks.h"
#include "plugin/OutputService.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/Clipboard.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/SyncEvent.h"
#include "system/Utf8.h"
#include "window/IconShape.h"
#include "window/ListBox.h"
#include "window/ToolTips.h"
#include "window/WindowFooter.h"
#include "window/WindowGroupTab.h"
#include "window/WindowService.h"

namespace {

namespace Ui = Platform::Ui;

// The menus a right click at the point of the window brought up.
std::vector<Ui::MenuItems> rightClickMenus(Window::WindowHandle window, int x, int y) {
    namespace T = Ui::Testing;
    T::sendMouseEvent(window, T::MouseEventKind::Move, x, y, 0, 0);
    T::sendMouseEvent(window, T::MouseEventKind::Press, x, y, T::RightButton, 0);
    T::sendMouseEvent(window, T::MouseEventKind::Release, x, y, T::RightButton, 0);
    Ui::processPendingMessages();
    return T::takePopupMenus();
}

class InfoPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        // A dialog answer that a test queued and no dialog took would answer the next test's dialog.
        Ui::Testing::reset();
        Ui::Testing::resetDialogs();
        ::Test::makeProgramFolder(dir.path(), false);
        dir.write("style.conf",
                  "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nTimeGaugeHeight=24\n"
                  "LayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n"
                  "[Format]\nFooterLeft={SceneName} {CurrentFrame}/{TotalFrame} {CurrentTime}\n"
                  "FooterRight={Resolution} {FrameRate} {SamplingRate}{Unknown}{}\n");
    }
    void TearDown() override {
        Ui::processPendingMessages();
        Ui::postQuitMessage(0);
        Ui::runMessageLoop();
        System::FileName::clearVariableList();
        Ui::Testing::reset();
        Ui::Testing::resetDialogs();
    }

    static Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    static Window::WindowFooter& footer() { return *System::Singleton<Window::WindowService>::instance()->footer(); }
    static std::wstring title() { return System::Singleton<Window::WindowService>::instance()->title; }

    ::Test::TempDir dir;
};

TEST_F(InfoPanelsTest, TheFooterFollowsTheSceneAndCursorAndTheTitleTheProjectFile) {
    std::wstring left, right, leftAt45, titleNew, titleSaved, titleEdited, titleSavedAgain;
    std::size_t warnings = 0;
    std::int32_t lengthAt45 = 0;
    ProgramTest::runProgramWith([&] {
        Edit::ProjectCommands& projects = *System::Singleton<Edit::ProjectCommands>::instance();
        projects.newProject();
        titleNew = title();
        left = footer().leftText();
        // An unchanged project saved under a name (as "名前を付けて保存" leaves it once the name is chosen): no
        // modified state changes, yet the title follows the file.
        edit().project.path = (dir.path() / "movie.mbp2").wstring();
        projects.saveProjectOrAs();
        titleSaved = title();
        right = footer().rightText();
        Edit::ObjectCommands::createObject(L"図形", 0, 0);
        edit().setCurrentFrame(45);
        leftAt45 = footer().leftText();
        lengthAt45 = edit().getCurrentScene()->length;
        titleEdited = title();
        projects.saveProjectOrAs();
        titleSavedAgain = title();
        for (const std::string& line : ::Test::loggedLines())
            if (line.find("invalid footer text variable. {Unknown}") != std::string::npos) ++warnings;
    });
    EXPECT_EQ(titleNew, L"Mobrix Tavlek2");
    EXPECT_EQ(right, L"1920x1080 30fps 44.1khz{}");
    EXPECT_EQ(left, L"Root 1/1 00:00:00.00");
    // The new object made the scene longer: the total follows the object's update.
    ASSERT_GT(lengthAt45, 0);
    EXPECT_EQ(leftAt45, L"Root 46/" + std::to_wstring(lengthAt45 + 1) + L" 00:00:01.50");
    EXPECT_EQ(titleSaved, L"movie.mbp2");
    EXPECT_EQ(titleEdited, L"movie.mbp2*");
    EXPECT_EQ(titleSavedAgain, L"movie.mbp2");
    EXPECT_GE(warnings, 1u);
}

// The scene values follow the scene a new project was made with, and the project's name is the saved file's
// without its folder and last extension, its folder given by a path variable.
TEST_F(InfoPanelsTest, TheFooterShowsTheNewScenesValuesAndTheSavedFilesName) {
    dir.write("style.conf",
              "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nTimeGaugeHeight=24\n"
              "LayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n"
              "[Format]\nFooterLeft=[{ProjectName}] {CurrentFrame}/{TotalFrame} {TotalTime}\n"
              "FooterRight={Resolution} {FrameRate} {SamplingRate}\n");
    std::vector<std::wstring> footers;
    ProgramTest::runProgramWith([&] {
        Edit::ProjectCommands& projects = *System::Singleton<Edit::ProjectCommands>::instance();
        const auto shown = [&] { footers.push_back(footer().leftText() + L" | " + footer().rightText()); };
        // The scene dialog comes filled with the values; its OK makes the project.
        const auto answerOk = [] {
            Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                    if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                        Ui::Testing::clickControl(control);
            });
        };
        Edit::SceneSettings values;
        values.width = 1920;
        values.height = 1080;
        values.audioRate = 48000;
        answerOk();
        projects.createProject(values);
        shown();
        values.width = 640;
        values.height = 480;
        values.videoRate = 24;
        values.audioRate = 22050;
        answerOk();
        projects.createProject(values);
        shown();
        System::FileName::setVariable(L"%Saved%", dir.path().wstring());
        edit().project.path = L"%Saved%/movie.v2.mbp2";
        projects.saveProjectOrAs();
        shown();
    });
    const std::vector<std::wstring> expected = {
        L"[] 1/1 00:00:00.03 | 1920x1080 30fps 48khz",
        L"[] 1/1 00:00:00.04 | 640x480 24fps 22.05khz",
        L"[movie.v2] 1/1 00:00:00.04 | 640x480 24fps 22.05khz",
    };
    EXPECT_EQ(footers, expected);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "movie.v2.mbp2"));
}

// A footer template far longer than any sensible one (a pasted file, a brace never closed) is still
// expanded: the program starts and shows the footer with the unclosed rest as it stands.
TEST_F(InfoPanelsTest, AVeryLongFooterTemplateIsExpandedWithoutExhaustingTheStack) {
    const std::string unclosed = "{" + std::string(200000, 'x');
    dir.write("style.conf",
              "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nTimeGaugeHeight=24\n"
              "LayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n"
              "[Format]\nFooterLeft=[{" +
                  std::string(100000, 'n') + "}] {CurrentFrame} " + unclosed + "\nFooterRight={Resolution}\n");
    std::wstring left, right;
    ProgramTest::runProgramWith([&] {
        System::Singleton<Edit::ProjectCommands>::instance()->newProject();
        left = footer().leftText();
        right = footer().rightText();
    });
    // The long name is no variable: it gives the empty value (and a warning).
    EXPECT_EQ(left, L"[] 1 " + System::utf8ToWide(unclosed));
    EXPECT_EQ(right, L"1920x1080");
}

// A playback and an export end their status in the footer through the hooks the program installs: the
// scene's information text shows again afterwards.
TEST_F(InfoPanelsTest, TheFooterShowsTheInformationTextAgainAfterAPlaybackAndAnExport) {
    std::wstring info, duringPlay, afterPlay, afterExport;
    ProgramTest::runProgramWith([&] {
        Edit::Scene& scene = *edit().getCurrentScene();
        scene.width = 16;
        scene.height = 16;
        scene.length = 2;
        info = footer().leftText();
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        player.play(Render::kTaskPlayerEdit, true);
        // The first tick shows the buffering status.
        for (int i = 0; i < 50 && footer().statusText().empty() && player.isPlaying(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Ui::processPendingMessages();
        }
        duringPlay = footer().statusText();
        player.stop(false);
        afterPlay = footer().statusText();

        Plugin::OutputService& output = *System::Singleton<Plugin::OutputService>::instance();
        Ui::Testing::scriptFileDialogAnswer(
            {Ui::FileDialogStatus::Chosen, System::utf8ToWide((dir.path() / "out.avi").string())});
        output.outputFile(0);
        output.flushWorker();
        output.outputFileEnd();
        afterExport = footer().statusText();
    });
    EXPECT_NE(info.find(L"00:00:00.00"), std::wstring::npos) << info;
    EXPECT_EQ(duringPlay.rfind(L"バッファリング中 (", 0), 0u) << System::wideToUtf8(duringPlay);
    EXPECT_EQ(afterPlay, L"");
    EXPECT_GT(std::filesystem::file_size(dir.path() / "out.avi"), 0u) << "the export ran";
    EXPECT_EQ(afterExport, L"");
}

// ---- the log window --------------------------------------------------------------------------------------

class LogWindowTest : public InfoPanelsTest {
protected:
    static Component::LogComponent& panel() { return *System::Singleton<Component::LogComponent>::instance(); }
    static void logLine(const std::string& text) { System::Log::info("LogWindowTest", "%s", text); }
    // The texts the view shows, newest first, without the line prefix the logger adds.
    static std::vector<std::string> shown() {
        std::vector<std::string> texts;
        for (const auto& line : panel().view.visibleLines()) {
            const std::size_t mark = line.text.find("row ");
            texts.push_back(mark == std::string::npos ? std::string("?") : line.text.substr(mark));
        }
        return texts;
    }
    // Lets the 200 ms timer fire and the loop serve it.
    static void waitForTick() {
        std::this_thread::sleep_for(std::chrono::milliseconds(260));
        Ui::processPendingMessages();
    }
};

TEST_F(LogWindowTest, TheViewFollowsNewLinesOnItsTimerAndScrollsCopiesAndClears) {
    bool timerWhileHidden = true, timerWhileShown = false;
    std::int32_t rows = 0, linesAfterTick = 0, linesDuringPlay = 0, linesAfterPlay = 0;
    std::vector<std::string> bottomRows, scrolledRows, afterNewLine, afterClear;
    std::wstring copied;
    ProgramTest::runProgramWith([&] {
        Component::LogComponent& log = panel();
        timerWhileHidden = log.view.timer.running();
        log.setVisible(true);
        Ui::processPendingMessages();
        timerWhileShown = log.view.timer.running();
        rows = log.view.visibleRows;
        log.clearLog();
        for (int i = 0; i < 3; ++i) logLine("row " + std::to_string(i));
        waitForTick();
        linesAfterTick = log.view.totalLines;
        bottomRows = shown();
        // Enough lines to scroll, then one row up: the next line brings the newest back.
        for (int i = 3; i < rows + 5; ++i) logLine("row " + std::to_string(i));
        waitForTick();
        log.view.topLine -= 1;
        log.updateScrollBars();
        scrolledRows = shown();
        logLine("row last");
        waitForTick();
        afterNewLine = shown();
        // Lines of a playing scene wait for the stop.
        edit().getCurrentScene()->playing = 1;
        const std::int32_t before = log.view.totalLines;
        logLine("row played");
        waitForTick();
        linesDuringPlay = log.view.totalLines - before;
        edit().getCurrentScene()->playing = 0;
        waitForTick();
        linesAfterPlay = log.view.totalLines - before;
        Component::LogComponent::copyLog();
        System::Clipboard::getText(copied);
        log.clearLog();
        afterClear = shown();
    });
    EXPECT_FALSE(timerWhileHidden);
    EXPECT_TRUE(timerWhileShown);
    ASSERT_GT(rows, 3);
    EXPECT_EQ(linesAfterTick, 3);
    EXPECT_EQ(bottomRows, (std::vector<std::string>{"row 2", "row 1", "row 0"}));
    ASSERT_FALSE(scrolledRows.empty());
    EXPECT_EQ(scrolledRows.front(), "row " + std::to_string(rows + 3));
    ASSERT_FALSE(afterNewLine.empty());
    EXPECT_EQ(afterNewLine.front(), "row last");
    EXPECT_EQ(linesDuringPlay, 0);
    EXPECT_EQ(linesAfterPlay, 1);
    // Newest first, a line break after each.
    const std::size_t played = copied.find(L"row played\r\n");
    const std::size_t last = copied.find(L"row last\r\n");
    ASSERT_NE(played, std::wstring::npos);
    ASSERT_NE(last, std::wstring::npos);
    EXPECT_LT(played, last);
    EXPECT_TRUE(afterClear.empty());
}

// ---- the system information window --------------------------------------------------------------------

TEST_F(InfoPanelsTest, SystemInformationRefreshesOnlyWhileShownAndEmptiesOnAFailingSource) {
    bool runningHidden = true, runningShown = false, runningHiddenAgain = true;
    std::wstring real, faked, fakedExpected, fakedBelowHalf, failed, gpuFailed = L"?", beforeHide, whileHidden,
                                                                     reshown = L"?", afterTick;
    double secondsToFirstTick = 0;
    std::size_t errors = 0, gpuErrors = 0;
    ProgramTest::runProgramWith([&] {
        auto& panel = *System::Singleton<Component::SystemInfoComponent>::instance();
        runningHidden = panel.info.timer.running();
        panel.setVisible(true);
        Ui::processPendingMessages();
        runningShown = panel.info.timer.running();
        // The first text comes with the first tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        Ui::processPendingMessages();
        real = panel.info.text;
        panel.info.sources.videoMemory = [](std::uint64_t& budget, std::uint64_t& usage) {
            budget = 3u << 30;
            usage = 1u << 30;
            return 0;
        };
        panel.info.sources.workingSet = [] { return std::optional<std::uint64_t>(512u << 20); };
        panel.info.sources.availableMemory = [] { return std::optional<std::uint64_t>(3u << 19); };
        // Installed and dedicated memory in whole gigabytes, halves away from zero: 1.5 gives 2, 2.5 gives 3.
        Setting::SettingService& settings = *System::Singleton<Setting::SettingService>::instance();
        Media::Direct3DService& gpu = *Media::Direct3DService::instance();
        settings.system.memorySize = 1536;
        gpu.gpuMemory = 2560;
        panel.info.updateTimerEvent();
        faked = panel.info.text;
        fakedExpected = L"CPU: " + settings.system.cpuName + L"\nMEM: 512.0MB / 1.5MB / 2GB\n\nGPU: " + gpu.gpuName +
                        L"\nMEM: 1024.0MB / 2048.0MB / 3GB";
        settings.system.memorySize = 1535;
        gpu.gpuMemory = 2559;
        panel.info.updateTimerEvent();
        fakedBelowHalf = panel.info.text;
        panel.info.sources.workingSet = [] {
            errno = ENOENT;
            return std::optional<std::uint64_t>();
        };
        panel.info.updateTimerEvent();
        failed = panel.info.text;
        panel.info.sources.workingSet = [] { return std::optional<std::uint64_t>(512u << 20); };
        panel.info.updateTimerEvent();
        ASSERT_FALSE(panel.info.text.empty());
        panel.info.sources.videoMemory = [](std::uint64_t&, std::uint64_t&) {
            return static_cast<std::int32_t>(0x887A0001u);
        };
        panel.info.updateTimerEvent();
        gpuFailed = panel.info.text;
        // Each failure is the platform-call error of the timer's handler, logged once.
        for (const std::string& line : ::Test::loggedLines()) {
            if (line.find("[ERROR]") == std::string::npos) continue;
            if (line.find("GetProcessMemoryInfo() failed in Component::SystemInfoControl::updateTimerEvent() [") !=
                    std::string::npos &&
                line.find("(HRESULT: 0x80070002)") != std::string::npos)
                ++errors;
            if (line.find("Direct3D.adapter->QueryVideoMemoryInfo() failed in "
                          "Component::SystemInfoControl::updateTimerEvent() [") != std::string::npos &&
                line.find("(HRESULT: 0x887A0001)") != std::string::npos)
                ++gpuErrors;
        }
        panel.info.sources.videoMemory = [](std::uint64_t& budget, std::uint64_t& usage) {
            budget = 4u << 20;
            usage = 1u << 20;
            return 0;
        };
        panel.info.updateTimerEvent();
        beforeHide = panel.info.text;
        panel.setVisible(false);
        runningHiddenAgain = panel.info.timer.running();
        // Hidden, nothing refreshes the text however long it stays so.
        panel.info.sources.videoMemory = [](std::uint64_t& budget, std::uint64_t& usage) {
            budget = 5u << 20;
            usage = 2u << 20;
            return 0;
        };
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        Ui::processPendingMessages();
        whileHidden = panel.info.text;
        // Shown again, the timer starts over: the old text stays until the first tick a second later.
        panel.setVisible(true);
        const auto shownAt = std::chrono::steady_clock::now();
        Ui::processPendingMessages();
        reshown = panel.info.text;
        // A busy machine may bring the tick later still, never sooner.
        for (int i = 0; i < 1000 && panel.info.text == beforeHide; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Ui::processPendingMessages();
        }
        secondsToFirstTick = std::chrono::duration<double>(std::chrono::steady_clock::now() - shownAt).count();
        afterTick = panel.info.text;
    });
    EXPECT_FALSE(runningHidden);
    EXPECT_TRUE(runningShown);
    EXPECT_FALSE(runningHiddenAgain);
    EXPECT_EQ(real.rfind(L"CPU: ", 0), 0u) << real;
    EXPECT_NE(real.find(L"\n\nGPU: "), std::wstring::npos) << real;
    EXPECT_EQ(faked, fakedExpected);
    EXPECT_NE(fakedBelowHalf.find(L"MEM: 512.0MB / 1.5MB / 1GB\n"), std::wstring::npos)
        << System::wideToUtf8(fakedBelowHalf);
    EXPECT_NE(fakedBelowHalf.find(L"MEM: 1024.0MB / 2048.0MB / 2GB"), std::wstring::npos)
        << System::wideToUtf8(fakedBelowHalf);
    EXPECT_TRUE(failed.empty());
    EXPECT_TRUE(gpuFailed.empty());
    EXPECT_EQ(errors, 1u);
    EXPECT_EQ(gpuErrors, 1u);
    EXPECT_NE(beforeHide.find(L"MEM: 1.0MB / 3.0MB / "), std::wstring::npos) << System::wideToUtf8(beforeHide);
    EXPECT_EQ(whileHidden, beforeHide);
    EXPECT_EQ(reshown, beforeHide);
    EXPECT_GE(secondsToFirstTick, 0.9);
    EXPECT_NE(afterTick.find(L"MEM: 2.0MB / 3.0MB / "), std::wstring::npos) << System::wideToUtf8(afterTick);
}

// The text sits 4 pixels in from the pane's left edge on the style's background, and a failing tick
// repaints the pane empty. A right click on the text or the header offers only the window's own menu.
TEST_F(InfoPanelsTest, SystemInformationPaintsItsTextInsetAndOffersOnlyTheWindowMenu) {
    std::vector<std::uint32_t> withText, emptied;
    int width = 0, height = 0;
    Window::ControlRect pane;
    std::vector<std::vector<Ui::MenuItems>> menus;
    ProgramTest::runProgramWith([&] {
        auto& panel = *System::Singleton<Component::SystemInfoComponent>::instance();
        System::Singleton<Window::WindowService>::instance()->toggleClient(&panel);
        Ui::processPendingMessages();
        panel.info.sources.videoMemory = [](std::uint64_t& budget, std::uint64_t& usage) {
            budget = 8u << 20;
            usage = 1u << 20;
            return 0;
        };
        panel.info.updateTimerEvent();
        const Window::WindowHandle window = Window::WindowService::mainWindowHandle();
        pane = panel.info.controlRect;
        withText = Ui::Testing::grabWindow(window, &width, &height);
        panel.info.sources.availableMemory = [] { return std::optional<std::uint64_t>(); };
        panel.info.updateTimerEvent();
        emptied = Ui::Testing::grabWindow(window, &width, &height);
        for (const Window::ControlRect& r : {pane, panel.header.controlRect}) {
            menus.push_back(rightClickMenus(window, r.left + r.width / 2, r.top + r.height / 2));
        }
    });
    ASSERT_GT(pane.width, 40);
    ASSERT_GT(pane.height, 40);
    ASSERT_LE(pane.left + pane.width, width);
    ASSERT_LE(pane.top + pane.height, height);
    const auto at = [&](const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xffffff;
    };
    const std::uint32_t back = at(withText, pane.left + 1, pane.top + 1);
    // "CPU: ..." and the lines below it start at x + 4, y + 2: the band left of it stays background, the
    // first lines do not.
    int inked = 0, inkedLeftOfText = 0, inkedWhenEmpty = 0;
    for (int y = pane.top; y < pane.top + 40; ++y) {
        for (int x = pane.left; x < pane.left + 40; ++x) {
            const bool ink = at(withText, x, y) != back;
            inked += ink;
            if (x < pane.left + 4) inkedLeftOfText += ink;
            inkedWhenEmpty += at(emptied, x, y) != back;
        }
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(inkedLeftOfText, 0);
    EXPECT_EQ(inkedWhenEmpty, 0);
    for (const auto& shown : menus) {
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(shown[0].size(), 1u);
        EXPECT_EQ(shown[0][0].text, L"ウィンドウ配置");
    }
}

// Floated through the window menu of their own body, the system information and histogram panels are built
// again without their header (the floating window's caption carries the title), and their content starts at
// the window's top edge rather than below an unpainted band.
TEST_F(InfoPanelsTest, FloatedInformationPanelsStartTheirContentAtTheTopEdge) {
    std::vector<std::tuple<bool, bool, int>> shown;  // floating, header shown, content top
    ProgramTest::runProgramWith([&] {
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        const std::function<std::uint32_t(const Ui::MenuItems&)> detach = [&](const Ui::MenuItems& items) {
            for (const Ui::MenuItem& item : items) {
                if (item.text == L"ウィンドウを分離") return item.id;
                if (const std::uint32_t id = detach(item.children)) return id;
            }
            return std::uint32_t{0};
        };
        const auto floatFromItsMenu = [&](Window::ControlPanel& panel, const Window::WindowControl& body) {
            windows.toggleClient(&panel);
            Ui::processPendingMessages();
            const Window::ControlRect r = body.controlRect;
            Ui::Testing::scriptPopupMenuChoice(detach);
            rightClickMenus(Window::WindowService::mainWindowHandle(), r.left + r.width / 2, r.top + r.height / 2);
        };
        floatFromItsMenu(*System::Singleton<Component::SystemInfoComponent>::instance(),
                         System::Singleton<Component::SystemInfoComponent>::instance()->info);
        auto& info = *System::Singleton<Component::SystemInfoComponent>::instance();
        shown.emplace_back(info.isFloating(), info.header.visible, info.info.controlRect.top);
        floatFromItsMenu(*System::Singleton<Component::HistogramComponent>::instance(),
                         System::Singleton<Component::HistogramComponent>::instance()->area);
        auto& histogram = *System::Singleton<Component::HistogramComponent>::instance();
        shown.emplace_back(histogram.isFloating(), histogram.header.visible, histogram.graphs[0]->controlRect.top);
        info.setFloating(false);
        histogram.setFloating(false);
    });
    const std::vector<std::tuple<bool, bool, int>> expected(2, {true, false, 0});
    EXPECT_EQ(shown, expected);
}

// A panel floated from its own window menu is built again: the new panel is in each of its lists once,
// after the records of everything that stayed, which keep their order.
TEST_F(InfoPanelsTest, AFloatedPanelIsRegisteredOnceAfterThoseThatStayed) {
    using Owners = std::vector<Event::EventInstance*>;
    struct Lists {
        Owners frame, focus, scene, object, selection;
    };
    Lists before, after;
    Event::EventInstance* old = nullptr;
    Event::EventInstance* rebuilt = nullptr;
    bool floating = false;
    ProgramTest::runProgramWith([&] {
        Event::EventService& events = *System::Singleton<Event::EventService>::instance();
        const auto lists = [&] {
            return Lists{events.owners(events.changeFrameHandlers), events.owners(events.changeFocusObjectHandlers),
                         events.owners(events.changeSceneHandlers), events.owners(events.updateObjectHandlers),
                         events.owners(events.changeSelectObjectHandlers)};
        };
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        auto* panel = System::Singleton<Component::ObjectListComponent>::instance();
        if (panel->isHidden()) windows.toggleClient(panel);
        Ui::processPendingMessages();
        old = panel;
        before = lists();
        const std::function<std::uint32_t(const Ui::MenuItems&)> detach = [&](const Ui::MenuItems& items) {
            for (const Ui::MenuItem& item : items) {
                if (item.text == L"ウィンドウを分離") return item.id;
                if (const std::uint32_t id = detach(item.children)) return id;
            }
            return std::uint32_t{0};
        };
        const Window::ControlRect r = panel->list.controlRect;
        Ui::Testing::scriptPopupMenuChoice(detach);
        rightClickMenus(Window::WindowService::mainWindowHandle(), r.left + r.width / 2, r.top + r.height - 4);
        Ui::processPendingMessages();
        auto* now = System::Singleton<Component::ObjectListComponent>::instance();
        rebuilt = now;
        floating = now->isFloating();
        after = lists();
        now->setFloating(false);
    });
    ASSERT_TRUE(floating) << "floated from its menu";
    const auto expected = [&](const Owners& owners) {
        Owners kept;
        for (Event::EventInstance* owner : owners)
            if (owner != old) kept.push_back(owner);
        kept.push_back(rebuilt);
        return kept;
    };
    for (const auto& [name, was, is] :
         {std::tuple{"frame", &before.frame, &after.frame}, std::tuple{"focus object", &before.focus, &after.focus},
          std::tuple{"scene", &before.scene, &after.scene}, std::tuple{"object", &before.object, &after.object},
          std::tuple{"object selection", &before.selection, &after.selection}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::count(was->begin(), was->end(), old), 1);
        EXPECT_EQ(*is, expected(*was));
    }
}

// ---- the histogram -------------------------------------------------------------------------------------

TEST_F(InfoPanelsTest, TheHistogramAnalysesOnTheWorkerAndPublishesOnlyWhileShown) {
    std::wstring hiddenText, shownText, greyText;
    bool bitmapMade = false;
    ProgramTest::runProgramWith([&] {
        auto& panel = *System::Singleton<Component::HistogramComponent>::instance();
        Media::ImageBuffer frame(Media::ImageFormat::kRGBA);
        frame.allocate(2, 1);
        const std::uint8_t pixels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
        std::memcpy(frame.row(0), pixels, 8);
        // The worker's result comes back as a posted command: the loop is served until it is there.
        const auto settle = [](const std::function<bool()>& done) {
            for (int i = 0; i < 200 && !done(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                Ui::processPendingMessages();
            }
        };
        panel.updateHistogramFrame(frame);
        settle([] { return false; });  // the whole wait: a hidden panel must stay empty
        hiddenText = panel.texts[0]->text;
        panel.setVisible(true);
        Ui::processPendingMessages();
        panel.updateHistogramFrame(frame);
        settle([&] { return !panel.texts[0]->text.empty(); });
        shownText = panel.texts[0]->text;
        bitmapMade = panel.graphs[0]->bitmap != nullptr;
        // A burst: only the newest frame needs to be seen.
        const std::uint8_t grey[8] = {128, 128, 128, 255, 128, 128, 128, 255};
        std::memcpy(frame.row(0), grey, 8);
        for (int i = 0; i < 5; ++i) panel.updateHistogramFrame(frame);
        settle([&] { return panel.texts[3]->text.find(L"50.2") != std::wstring::npos; });
        greyText = panel.texts[3]->text;
    });
    EXPECT_TRUE(hiddenText.empty());
    EXPECT_EQ(shownText, L"最小:   0.0\n最大: 100.0\n平均:  50.0\n中央:   0.0");
    EXPECT_TRUE(bitmapMade);
    EXPECT_EQ(greyText, L"最小:  50.2\n最大:  50.2\n平均:  50.2\n中央:  50.2");
}

// A result that arrives after the panel was hidden is not shown: what the panel displays stays as it was.
TEST_F(InfoPanelsTest, AHistogramThatArrivesAfterThePanelWasHiddenIsNotShown) {
    std::wstring hiddenText = L"(not run)";
    bool finished = false;
    ProgramTest::runProgramWith([&] {
        auto& panel = *System::Singleton<Component::HistogramComponent>::instance();
        Event::EventService& events = *System::Singleton<Event::EventService>::instance();
        Media::ImageBuffer frame(Media::ImageFormat::kRGBA);
        frame.allocate(2, 1);
        const std::uint8_t pixels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
        std::memcpy(frame.row(0), pixels, 8);
        panel.setVisible(true);
        Ui::processPendingMessages();
        // The analysis is queued while the panel is shown; the panel is hidden before its command is served.
        panel.updateHistogramFrame(frame);
        panel.setVisible(false);
        Sync::Event done;
        events.postUntagged([&] { done.set(); });
        finished = done.waitFor(5000);
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Ui::processPendingMessages();
        }
        hiddenText = panel.texts[0]->text;
    });
    EXPECT_TRUE(finished) << "the analysis ran";
    EXPECT_EQ(hiddenText, L"");
}

// The edit preview hands every frame it shows to the histogram, as the program connects them, each channel
// in its own pane: a red figure on black is full scale in the red pane only.
TEST_F(InfoPanelsTest, TheHistogramShowsTheEditPreviewsFrames) {
    std::wstring luminance, red, green, blue;
    ProgramTest::runProgramWith([&] {
        auto& histogram = *System::Singleton<Component::HistogramComponent>::instance();
        histogram.setVisible(true);
        const std::shared_ptr<Edit::Object> figure = Edit::ObjectCommands::createObject(L"図形", 0, 0);
        ASSERT_NE(figure, nullptr);
        bool coloured = false;
        for (const auto& effect : figure->effects)
            if (Effect::EffectItem* item = effect->findItem(L"色")) {
                item->to<Effect::EffectItemColor>().setRgb(0xff0000);
                coloured = true;
                break;
            }
        ASSERT_TRUE(coloured);
        edit().setCurrentFrame(1);
        // Frames shown before the figure was in the scene, or while it still had its white default colour,
        // may come first: wait for the red figure's, full in red and empty in green.
        const auto redFrameShown = [&] {
            return histogram.texts[1]->text.find(L"最大: 100.0") != std::wstring::npos &&
                   histogram.texts[2]->text.find(L"最大:   0.0") != std::wstring::npos;
        };
        for (int i = 0; i < 2000 && !redFrameShown(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Ui::processPendingMessages();
        }
        luminance = histogram.texts[0]->text;
        red = histogram.texts[1]->text;
        green = histogram.texts[2]->text;
        blue = histogram.texts[3]->text;
    });
    // The darkest pixel is black; the brightest is full red, 76 of 255 in luminance.
    EXPECT_NE(red.find(L"最小:   0.0"), std::wstring::npos) << System::wideToUtf8(red);
    EXPECT_NE(red.find(L"最大: 100.0"), std::wstring::npos) << System::wideToUtf8(red);
    EXPECT_NE(luminance.find(L"最大:  29.8"), std::wstring::npos) << System::wideToUtf8(luminance);
    EXPECT_NE(green.find(L"最大:   0.0"), std::wstring::npos) << System::wideToUtf8(green);
    EXPECT_NE(blue.find(L"最大:   0.0"), std::wstring::npos) << System::wideToUtf8(blue);
}

// The panel as the window shows it: each pane's histogram stretched into its frame, one bar a bin, and a
// right click anywhere over the panes gives the window's menu. Hidden, it leaves a frame alone.
TEST_F(InfoPanelsTest, TheHistogramPanelDrawsTheBinsAndOffersTheWindowMenu) {
    // The figures of the test's frame.
    static const std::wstring kFigures = L"最小:   0.0\n最大: 100.0\n平均:  48.1\n中央:   0.0";
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    Window::ControlRect graph, column;
    std::wstring textBefore, textAgain;
    std::vector<std::vector<Ui::MenuItems>> menus;
    ProgramTest::runProgramWith([&] {
        auto& panel = *System::Singleton<Component::HistogramComponent>::instance();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        windows.toggleClient(&panel);
        Ui::processPendingMessages();
        // The edit preview hands the panel the frames it shows, also those the new layout asks for: they are
        // all in before this test's own frame, so that none replaces it.
        Render::RenderService& render = *System::Singleton<Render::RenderService>::instance();
        for (int i = 0; i < 3; ++i) {
            render.video().flush();
            Ui::processPendingMessages();
        }
        // 64 pixels, 128 bin units each: 32 black (bin 0 full), 2 at red 128 (exactly full), 1 at 200 (half).
        Media::ImageBuffer frame(Media::ImageFormat::kRGBA);
        frame.allocate(64, 1);
        std::memset(frame.row(0), 0, 64 * 4);
        for (int x = 0; x < 64; ++x) frame.row(0)[x * 4 + 3] = 255;
        frame.row(0)[32 * 4] = 128, frame.row(0)[33 * 4] = 128, frame.row(0)[34 * 4] = 200;
        for (int x = 35; x < 64; ++x) frame.row(0)[x * 4] = 255;
        // A frame of the edit preview's that comes in late replaces this one: it is sent again until its
        // figures show (up to 20 s on a busy machine).
        for (int round = 0; round < 100 && panel.texts[1]->text != kFigures; ++round) {
            panel.updateHistogramFrame(frame);
            for (int i = 0; i < 20 && panel.texts[1]->text != kFigures; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                Ui::processPendingMessages();
            }
        }
        graph = panel.graphs[1]->controlRect;
        column = panel.texts[1]->controlRect;
        textBefore = panel.texts[1]->text;
        const Window::WindowHandle window = Window::WindowService::mainWindowHandle();
        pixels = Ui::Testing::grabWindow(window, &width, &height);
        for (const Window::ControlRect& r : {graph, column, panel.header.controlRect}) {
            menus.push_back(rightClickMenus(window, r.left + r.width / 3, r.top + r.height / 2));
        }
        windows.toggleClient(&panel);
        Ui::processPendingMessages();
        std::memset(frame.row(0), 0, 64 * 4);
        panel.updateHistogramFrame(frame);
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Ui::processPendingMessages();
        }
        // Read while still hidden (shown again, the panel takes the frame the edit preview shows next): the
        // pane's own figures, which an analysis of the frame would have changed.
        std::lock_guard lock(panel.panes[1]->mutex);
        textAgain = Component::HistogramComponent::formatStatistics(panel.panes[1]->statistics);
    });
    ASSERT_GT(graph.width, 2);
    ASSERT_GT(graph.height, 2);
    ASSERT_GT(width, 0);
    EXPECT_EQ(textBefore, kFigures);
    EXPECT_EQ(textAgain, textBefore);
    // Column c of the image covers window x from left + 1 + c × (w - 2) ÷ 256; row r likewise.
    const auto xOf = [&](double c) { return graph.left + 1 + int((c + 0.5) * (graph.width - 2) / 256); };
    const auto yOf = [&](double r) { return graph.top + 1 + int((r + 0.5) * (graph.height - 2) / 256); };
    const std::uint32_t bar = 0xff6060, back = 0x303030;
    {
        const auto at = [&](int x, int y) { return pixels[std::size_t(y) * width + x] & 0xffffff; };
        EXPECT_EQ(at(xOf(0), yOf(2)), bar);
        EXPECT_EQ(at(xOf(128), yOf(2)), bar);
        EXPECT_EQ(at(xOf(200), yOf(100)), back);
        EXPECT_EQ(at(xOf(200), yOf(200)), bar);
        EXPECT_EQ(at(xOf(255), yOf(2)), bar);
        EXPECT_EQ(at(xOf(100), yOf(250)), back);
        // The quarter guide lines show through where no bar stands (the middle one is under bin 128's bar),
        // one pixel wide on the grey; the outline frames the rectangle.
        const int w = graph.width, middle = graph.top + graph.height / 2;
        EXPECT_EQ(at(graph.left + (w + 2) / 4, middle), 0x404040u);
        EXPECT_EQ(at(graph.left + (3 * w - 2) / 4, middle), 0x404040u);
        EXPECT_EQ(at(graph.left + (w + 2) / 4 + 1, middle), back);
        EXPECT_NE(at(graph.left, middle), back);
        EXPECT_NE(at(graph.left + w - 1, middle), back);
    }
    for (const auto& shown : menus) {
        // Only the window's own entries.
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(shown[0].size(), 1u);
        EXPECT_EQ(shown[0][0].text, L"ウィンドウ配置");
        EXPECT_EQ(shown[0][0].kind, Ui::MenuItem::Kind::SubMenu);
    }
}

// The player's frames are not analysed: the histogram keeps the still frame's figures through a playback
// over a white figure, and takes the figure once a still frame of it is shown after the playback.
TEST_F(InfoPanelsTest, ThePlaybackLeavesTheHistogramAndTheNextStillFrameUpdatesIt) {
    std::wstring before, duringPlay, after;
    std::int32_t shownByPlayer = 0;
    ProgramTest::runProgramWith([&] {
        auto& histogram = *System::Singleton<Component::HistogramComponent>::instance();
        System::Singleton<Window::WindowService>::instance()->toggleClient(&histogram);
        Edit::Scene& scene = *edit().getCurrentScene();
        scene.width = 32;
        scene.height = 32;
        Edit::ObjectCommands::createObject(L"図形", 0, 5);
        const auto settleUntil = [](const std::function<bool()>& done, int rounds) {
            for (int i = 0; i < rounds && !done(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                Ui::processPendingMessages();
            }
        };
        const auto maximum = [&] { return histogram.texts[0]->text; };
        edit().setCurrentFrame(1);
        settleUntil([&] { return maximum().find(L"最大:   0.0") != std::wstring::npos; }, 2000);
        before = maximum();
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        player.play(Render::kTaskPlayerEdit, false);
        // Until the player has shown frames well into the figure.
        settleUntil([&] { return scene.playPosition.load() >= 15 || !player.isPlaying(); }, 2000);
        shownByPlayer = scene.playPosition.load();
        settleUntil([] { return false; }, 20);
        duringPlay = maximum();
        player.stop(false);
        edit().setCurrentFrame(10);
        settleUntil([&] { return maximum().find(L"最大: 100.0") != std::wstring::npos; }, 2000);
        after = maximum();
    });
    EXPECT_NE(before.find(L"最大:   0.0"), std::wstring::npos) << System::wideToUtf8(before);
    ASSERT_GE(shownByPlayer, 15);
    EXPECT_EQ(duringPlay, before);
    EXPECT_NE(after.find(L"最大: 100.0"), std::wstring::npos) << System::wideToUtf8(after);
}

// ---- the media explorers --------------------------------------------------------------------------------

class ExplorerTest : public InfoPanelsTest {
protected:
    void SetUp() override {
        InfoPanelsTest::SetUp();
        dir.write("style.conf",
                  "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nTimeGaugeHeight=24\n"
                  "LayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\nExplorerWindowNum=3\n");
        media = dir.path() / "media";
        std::filesystem::create_directories(media / "sub");
        for (const char* name : {"clip10.txt", "Clip2.txt", "clip1.txt"}) dir.write("media/" + std::string(name), "x");
    }
    static Component::ExplorerWindows& explorers() {
        return *System::Singleton<Component::ExplorerWindows>::instance();
    }
    std::string iniPath() const { return (dir.path() / "data" / "explorer.ini").string(); }
    // A click at the rectangle's centre through the window system's events to the main window.
    static void click(const Window::ControlRect& r, int button) {
        using MouseEventKind = Ui::Testing::MouseEventKind;
        const Window::WindowHandle window = Window::WindowService::mainWindowHandle();
        const int x = r.left + r.width / 2, y = r.top + r.height / 2;
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Move, x, y, 0, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Press, x, y, button, 0);
        Ui::Testing::sendMouseEvent(window, MouseEventKind::Release, x, y, button, 0);
        Ui::processPendingMessages();
    }

    std::filesystem::path media;
};

TEST_F(ExplorerTest, WindowsBookmarksAndTheirFileSurviveARun) {
    dir.write("data/explorer.ini",
              "[bookmark.0]\r\nname=clip10\r\npath=/a\r\n[bookmark.1]\r\nname=broken\r\n[bookmark.2]\r\nname=Clip2\r\n"
              "path=/b\r\n[bookmark.4]\r\nname=after a gap\r\npath=/c\r\n");
    std::vector<std::wstring> titles;
    std::vector<bool> visible;
    std::vector<std::wstring> loaded, sorted, afterReplace;
    std::wstring pathBoxText, shortTitle, pathBoxAfterRemove;
    std::size_t warnings = 0;
    ProgramTest::runProgramWith([&] {
        for (const auto& window : explorers().windows) {
            titles.push_back(window->title());
            visible.push_back(!window->isHidden());
        }
        for (const auto& b : Component::ExplorerComponent::bookmarks) loaded.push_back(b.name);
        Component::ExplorerComponent& first = *explorers().windows[0];
        // A bookmark added under an existing name replaces it.
        Edit::CommandDialogs::instance().textDialog = [](Edit::TextRequest& request) {
            request.text = L"clip1";
            return true;
        };
        first.addBookmark(media.wstring());
        Edit::CommandDialogs::instance().textDialog = [](Edit::TextRequest& request) {
            request.text = L"Clip2";
            return true;
        };
        first.addBookmark((media / "sub").wstring());
        for (const auto& b : Component::ExplorerComponent::bookmarks) afterReplace.push_back(b.name);
        first.showBookmarkList();
        Window::ListBox::close();
        for (const auto& b : Component::ExplorerComponent::bookmarks) sorted.push_back(b.name);
        // Shown in the path box and as the tab title in every window.
        first.browser.navigate(media.wstring());
        pathBoxText = first.pathBox.text;
        shortTitle = first.getShortTitle();
        first.removeBookmark();
        pathBoxAfterRemove = first.pathBox.text;
        for (const std::string& line : ::Test::loggedLines())
            if (line.find("bookmark.1 of explorer.ini has no path") != std::string::npos) ++warnings;
        Edit::CommandDialogs::instance().textDialog = nullptr;
    });
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"メディアエクスプローラー:1", L"メディアエクスプローラー:2",
                                                 L"メディアエクスプローラー:3"}));
    EXPECT_EQ(visible, (std::vector<bool>{true, false, false}));
    // The damaged section is skipped, reading stops at the gap.
    EXPECT_EQ(loaded, (std::vector<std::wstring>{L"clip10", L"Clip2"}));
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(afterReplace, (std::vector<std::wstring>{L"clip10", L"clip1", L"Clip2"}));
    EXPECT_EQ(sorted, (std::vector<std::wstring>{L"clip1", L"Clip2", L"clip10"}));
    EXPECT_EQ(pathBoxText, L"clip1");
    EXPECT_EQ(shortTitle, L"clip1");
    EXPECT_EQ(pathBoxAfterRemove, media.wstring());
    // Written by window 0 at the end, in the list's order, byte for byte.
    EXPECT_EQ(::Test::TempDir::read(iniPath()), "[bookmark.0]\r\nname=Clip2\r\npath=" + (media / "sub").string() +
                                                    "\r\n[bookmark.1]\r\nname=clip10\r\npath=/a\r\n");
}

// The user's style names how many explorers the start-up builds, numbered from 0: none for 0 or less, one
// when it does not say.
TEST_F(InfoPanelsTest, TheStyleNamesHowManyExplorersAreBuilt) {
    struct Case {
        const char* layout;
        std::vector<std::int32_t> indexes;
    };
    const Case cases[] = {
        {"", {0}},
        {"ExplorerWindowNum=2\n", {0, 1}},
        {"ExplorerWindowNum=0\n", {}},
        {"ExplorerWindowNum=-2\n", {}},
    };
    for (const Case& c : cases) {
        dir.write("data/style.conf", std::string("[Layout]\n") + c.layout);
        std::vector<std::int32_t> indexes;
        ProgramTest::runProgramWith([&] {
            for (const auto& window : System::Singleton<Component::ExplorerWindows>::instance()->windows)
                indexes.push_back(window->index());
        });
        EXPECT_EQ(indexes, c.indexes) << c.layout;
        EXPECT_EQ(System::Singleton<Component::ExplorerWindows>::instance(), nullptr);
    }
}

TEST_F(ExplorerTest, TheBrowserKeepsItsViewAndDragsFilesOntoTheTimeline) {
    std::vector<std::wstring> names, columnsFresh, restartedColumns;
    std::wstring freshFolder, backFolder, forwardFolder, parentFolder;
    int freshMode = 0, freshIcons = 0;
    bool hiddenMadeBrowser = true, shownMadeBrowser = false;
    std::size_t objectsBefore = 0, objectsAfter = 0;
    ProgramTest::runProgramWith([&] {
        Component::ExplorerComponent& first = *explorers().windows[0];
        Component::ExplorerComponent& second = *explorers().windows[1];
        Ui::processPendingMessages();
        ASSERT_TRUE(first.browser.initialized());
        Platform::Ui::FileBrowser& browser = *first.browser.browser();
        freshFolder = browser.currentFolder();
        freshMode = browser.viewMode();
        freshIcons = browser.iconSize();
        for (int column : browser.visibleColumns()) columnsFresh.push_back(Control::ExplorerControl::columnKey(column));
        first.pathBox.text = media.wstring();
        first.pathBox.keyFilter(13);
        names = browser.shownNames();
        first.browser.navigate((media / "sub").wstring());
        browser.goBack();
        backFolder = browser.currentFolder();
        browser.goForward();
        forwardFolder = browser.currentFolder();
        browser.goParent();
        parentFolder = browser.currentFolder();
        // A sort and a view change travel with the window to the next folder.
        browser.setSort(Platform::Ui::FileBrowser::kSize, -1);
        browser.setColumns({Platform::Ui::FileBrowser::kName, Platform::Ui::FileBrowser::kDateModified}, {150, 90});
        hiddenMadeBrowser = second.browser.initialized();
        second.setVisible(true);
        Ui::processPendingMessages();
        shownMadeBrowser = second.browser.initialized();
        // A file dragged out of the browser and dropped on the timeline's lane.
        browser.shownNames();
        browser.selectNames({L"clip1.txt"});
        const std::vector<std::wstring> urls = browser.dragUrls();
        auto* lane = System::Singleton<Component::EditComponent>::instance()->getLane();
        const int x = lane->controlRect.left + 20, y = lane->controlRect.top + 10;
        const Window::WindowHandle window = Window::WindowService::mainWindowHandle();
        objectsBefore = edit().getCurrentScene()->getLayerLane(0).objects.size();
        Ui::Testing::dragEnter(window, urls, x, y);
        Ui::Testing::dragDrop(window, urls, x, y);
        Ui::processPendingMessages();
        objectsAfter = edit().getCurrentScene()->getLayerLane(0).objects.size();
    });
    EXPECT_EQ(freshFolder, Platform::Ui::FileBrowser::desktopFolder());
    EXPECT_EQ(freshMode, Platform::Ui::FileBrowser::kDetails);
    EXPECT_EQ(freshIcons, 48);
    EXPECT_EQ(columnsFresh, (std::vector<std::wstring>{L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 10",
                                                       L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 12",
                                                       L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 14"}));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"sub", L"clip1.txt", L"Clip2.txt", L"clip10.txt"}));
    EXPECT_EQ(backFolder, media.wstring());
    EXPECT_EQ(forwardFolder, (media / "sub").wstring());
    EXPECT_EQ(parentFolder, media.wstring());
    EXPECT_FALSE(hiddenMadeBrowser);
    EXPECT_TRUE(shownMadeBrowser);
    EXPECT_EQ(objectsAfter, objectsBefore + 1);
    // The window's settings went back to its section, and a second run opens them again.
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    EXPECT_NE(ini.find("[Window.explorer:1]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("FolderPath=" + media.string()), std::string::npos) << ini;
    EXPECT_NE(ini.find("SortColumn={B725F130-47EF-101A-A5F1-02608C9EEBAC} 12"), std::string::npos) << ini;
    EXPECT_NE(ini.find("SortDirection=-1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ColumnNum=2"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ColumnWidth=150,90"), std::string::npos) << ini;
    std::wstring reopened;
    ProgramTest::runProgramWith([&] {
        Ui::processPendingMessages();
        Platform::Ui::FileBrowser* browser = explorers().windows[0]->browser.browser();
        ASSERT_NE(browser, nullptr);
        reopened = browser->currentFolder();
        for (int column : browser->visibleColumns())
            restartedColumns.push_back(Control::ExplorerControl::columnKey(column));
    });
    EXPECT_EQ(reopened, media.wstring());
    EXPECT_EQ(restartedColumns, (std::vector<std::wstring>{L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 10",
                                                           L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 14"}));
}

// The view settings a window finds in its section at start-up: a stored column list is used only when it
// reads cleanly and names columns the browser has, else the browser shows the name, size and date columns at
// its own widths; an unreadable sort is logged and leaves the view as the browser made it.
TEST_F(ExplorerTest, StoredViewSettingsOpenAsStoredOrFallBackToTheDefaultColumns) {
    using B = Platform::Ui::FileBrowser;
    const std::string name = "{B725F130-47EF-101A-A5F1-02608C9EEBAC} 10",
                      size = "{B725F130-47EF-101A-A5F1-02608C9EEBAC} 12",
                      date = "{B725F130-47EF-101A-A5F1-02608C9EEBAC} 14",
                      title = "{F29F85E0-4FF9-1068-AB91-08002B27B3D9} 2";  // a property without a browser column
    struct Case {
        const char* what;
        std::string section;
        std::vector<int> columns;
        std::vector<int> widths;  // empty: the browser's own; -1: that column's own
        int sortColumn, sortDirection;
        bool sortRefused;
    };
    const std::vector<int> defaults{B::kName, B::kSize, B::kDateModified};
    const Case cases[] = {
        {"as stored, sorted by size downwards",
         "ColumnNum=2\nColumnList=" + date + "," + name + "\nColumnWidth=130,120\nSortColumn=" + size +
             "\nSortDirection=-1\n",
         {B::kDateModified, B::kName},
         {130, 120},
         B::kSize,
         -1,
         false},
        {"no sort column: the view's own order, whatever the direction kept",
         "ColumnNum=1\nColumnList=" + size + "\nColumnWidth=130\nSortColumn=\nSortDirection=-1\n",
         {B::kSize},
         {130},
         -1,
         1,
         false},
        {"a negative width reads as a number: the column stays, at the browser's own width",
         "ColumnNum=2\nColumnList=" + date + "," + name + "\nColumnWidth=-5,120\n",
         {B::kDateModified, B::kName},
         {-1, 120},
         -1,
         1,
         false},
        {"one width for two keys",
         "ColumnNum=2\nColumnList=" + name + "," + date + "\nColumnWidth=120\n",
         defaults,
         {},
         -1,
         1,
         false},
        {"a key that does not read",
         "ColumnNum=2\nColumnList=" + name + ",name\nColumnWidth=120,120\n",
         defaults,
         {},
         -1,
         1,
         false},
        {"a column the browser lacks is left out",
         "ColumnNum=2\nColumnList=" + title + "," + size + "\nColumnWidth=120,130\n",
         {B::kSize},
         {130},
         -1,
         1,
         false},
        {"only columns the browser lacks",
         "ColumnNum=1\nColumnList=" + title + "\nColumnWidth=120\n",
         defaults,
         {},
         -1,
         1,
         false},
        {"an unreadable sort column",
         "ColumnNum=1\nColumnList=" + size + "\nColumnWidth=120\nSortColumn=size\nSortDirection=-1\n",
         {B::kName, B::kSize, B::kType, B::kDateModified},
         {},
         -1,
         1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("data/mobrix2.ini", "[Window.explorer:1]\nFolderPath=" + media.string() + "\n" + c.section);
        std::vector<int> columns, widths;
        int sortColumn = -2, sortDirection = 0;
        bool refusalLogged = false;
        ProgramTest::runProgramWith([&] {
            Ui::processPendingMessages();
            const B* browser = explorers().windows[0]->browser.browser();
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(browser->currentFolder(), media.wstring());
            columns = browser->visibleColumns();
            widths = browser->columnWidths();
            sortColumn = browser->sortColumn();
            sortDirection = browser->sortDirection();
            for (const std::string& line : ::Test::loggedLines())
                if (line.find("PSPropertyKeyFromString() failed in Control::ExplorerControl::loadSetting()") !=
                    std::string::npos)
                    refusalLogged = true;
        });
        EXPECT_EQ(columns, c.columns);
        if (!c.widths.empty()) {
            ASSERT_EQ(widths.size(), c.widths.size());
            for (std::size_t i = 0; i < widths.size(); ++i) {
                if (c.widths[i] < 0)
                    EXPECT_GT(widths[i], 0) << i;
                else
                    EXPECT_EQ(widths[i], c.widths[i]) << i;
            }
        } else {
            // The stored widths go with the stored list only: the browser chose these.
            for (const int width : widths) EXPECT_NE(width, 120);
        }
        EXPECT_EQ(sortColumn, c.sortColumn);
        EXPECT_EQ(sortDirection, c.sortDirection);
        EXPECT_EQ(refusalLogged, c.sortRefused);
    }

    // A window hidden at start-up makes its browser when first shown, on its own stored folder and view.
    dir.write("data/mobrix2.ini", "[Window.explorer:2]\nFolderPath=" + (media / "sub").string() +
                                      "\nColumnNum=1\nColumnList=" + size + "\nColumnWidth=140\n");
    bool madeHidden = true, viewWhileHidden = true, viewShown = false;
    std::wstring folder;
    std::vector<int> columns, widths;
    ProgramTest::runProgramWith([&] {
        Component::ExplorerComponent& second = *explorers().windows[1];
        ASSERT_TRUE(second.isHidden());
        madeHidden = second.browser.initialized();
        viewWhileHidden = second.browser.getFolderView();
        second.setVisible(true);
        Ui::processPendingMessages();
        viewShown = second.browser.getFolderView();
        const B* browser = second.browser.browser();
        ASSERT_NE(browser, nullptr);
        folder = browser->currentFolder();
        columns = browser->visibleColumns();
        widths = browser->columnWidths();
    });
    EXPECT_FALSE(madeHidden);
    EXPECT_FALSE(viewWhileHidden) << "no view before the browser exists";
    EXPECT_TRUE(viewShown);
    EXPECT_EQ(folder, (media / "sub").wstring());
    EXPECT_EQ(columns, std::vector<int>{B::kSize});
    EXPECT_EQ(widths, std::vector<int>{140});
}

// The view and the sort chosen in the browser's own menu (a right click in it) stay with the window: the
// next folder shows with them, they are stored in the window's section, and the next run opens with them.
TEST_F(ExplorerTest, TheViewAndSortChosenInTheBrowsersMenuGoToTheNextFolderAndTheNextRun) {
    dir.write("data/mobrix2.ini", "[Window.explorer:1]\nFolderPath=" + (media / "sub").string() + "\n");
    struct View {
        std::wstring folder;
        int mode, icons, sort, direction;
    };
    std::vector<View> views;
    std::vector<std::wstring> checkedModes;
    const auto look = [&](const Platform::Ui::FileBrowser& browser) {
        views.push_back({browser.currentFolder(), browser.viewMode(), browser.iconSize(), browser.sortColumn(),
                         browser.sortDirection()});
    };
    ProgramTest::runProgramWith([&] {
        Component::ExplorerComponent& first = *explorers().windows[0];
        Ui::processPendingMessages();
        ASSERT_NE(first.browser.browser(), nullptr);
        const Platform::Ui::FileBrowser& browser = *first.browser.browser();
        // The entry of that text in the submenu of that text, chosen with a right click in the browser.
        const auto choose = [&](const std::wstring& menu, const std::wstring& entry) {
            Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) -> std::uint32_t {
                std::uint32_t id = 0;
                for (const Ui::MenuItem& item : items)
                    if (item.text == menu)
                        for (const Ui::MenuItem& child : item.children) {
                            if (child.checked) checkedModes.push_back(child.text);
                            if (child.text == entry) id = child.id;
                        }
                return id;
            });
            const Window::ControlRect& r = first.browser.controlRect;
            const Window::WindowHandle window = Window::WindowService::mainWindowHandle();
            const int x = r.left + r.width / 2, y = r.top + r.height / 2;
            using Kind = Ui::Testing::MouseEventKind;
            Ui::Testing::sendMouseEventAtPoint(window, Kind::Press, x, y, Ui::Testing::RightButton, 0);
            Ui::Testing::sendMouseEventAtPoint(window, Kind::Release, x, y, Ui::Testing::RightButton, 0);
            Ui::processPendingMessages();
            EXPECT_EQ(Ui::Testing::takePopupMenus().size(), 1u);
        };
        choose(L"表示", L"一覧");
        choose(L"並べ替え", L"サイズ");
        choose(L"並べ替え", L"サイズ");  // the same column again turns the order round
        look(browser);
        click(first.parentButton.controlRect, Ui::Testing::LeftButton);
        look(browser);
        choose(L"表示", L"大アイコン");
        look(browser);
    });
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    for (const char* line : {"\nFolderViewMode=1\r\n", "\nFolderIconSize=96\r\n",
                             "\nSortColumn={B725F130-47EF-101A-A5F1-02608C9EEBAC} 12\r\n", "\nSortDirection=-1\r\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
    ProgramTest::runProgramWith([&] {
        Ui::processPendingMessages();
        ASSERT_NE(explorers().windows[0]->browser.browser(), nullptr);
        look(*explorers().windows[0]->browser.browser());
    });
    using B = Platform::Ui::FileBrowser;
    ASSERT_EQ(views.size(), 4u);
    const std::wstring sub = (media / "sub").wstring(), top = media.wstring();
    const int size = B::kSize;
    EXPECT_EQ((std::vector<std::tuple<std::wstring, int, int, int, int>>{
                  {views[0].folder, views[0].mode, views[0].icons, views[0].sort, views[0].direction},
                  {views[1].folder, views[1].mode, views[1].icons, views[1].sort, views[1].direction},
                  {views[2].folder, views[2].mode, views[2].icons, views[2].sort, views[2].direction},
                  {views[3].folder, views[3].mode, views[3].icons, views[3].sort, views[3].direction}}),
              (std::vector<std::tuple<std::wstring, int, int, int, int>>{{sub, B::kList, 16, size, -1},
                                                                         {top, B::kList, 16, size, -1},
                                                                         {top, B::kIcons, 96, size, -1},
                                                                         {top, B::kIcons, 96, size, -1}}));
    // Each menu marks the current choice of its submenu.
    EXPECT_EQ(checkedModes, (std::vector<std::wstring>{L"詳細", L"サイズ", L"一覧"}));
}

// The browser stands over its control only while its window is shown: of two explorers grouped in tabs
// only the chosen tab's browser is on screen, and choosing the other tab swaps them.
TEST_F(ExplorerTest, OnlyTheShownWindowsBrowserIsOnScreen) {
    struct Seen {
        bool firstHidden;
        Ui::Rect first, second;
    };
    std::vector<Seen> seen;
    std::vector<std::vector<int>> controls;
    ProgramTest::runProgramWith([&] {
        auto* windows = System::Singleton<Window::WindowService>::instance();
        Component::ExplorerComponent& first = *explorers().windows[0];
        Component::ExplorerComponent& second = *explorers().windows[1];
        second.setVisible(true);
        windows->setClientGroup(&first, true);
        windows->setClientGroup(&second, true);
        windows->updateLayout();
        Ui::processPendingMessages();
        ASSERT_NE(first.browser.browser(), nullptr);
        ASSERT_NE(second.browser.browser(), nullptr);
        const auto look = [&] {
            seen.push_back(
                {first.isHidden(), first.browser.browser()->shownRect(), second.browser.browser()->shownRect()});
            const Window::ControlRect& r = (first.isHidden() ? second : first).browser.fullRect;
            controls.push_back({r.left, r.top, r.width, r.height});
        };
        look();
        windows->toggleClient(first.isHidden() ? &first : &second);
        Ui::processPendingMessages();
        look();
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].firstHidden, seen[1].firstHidden);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        const Ui::Rect& shown = seen[i].firstHidden ? seen[i].second : seen[i].first;
        const Ui::Rect& hidden = seen[i].firstHidden ? seen[i].first : seen[i].second;
        EXPECT_EQ((std::vector<int>{shown.x, shown.y, shown.width, shown.height}), controls[i]);
        EXPECT_GT(shown.width, 0);
        EXPECT_EQ(hidden.width, 0);
        EXPECT_EQ(hidden.height, 0);
    }
}

// A folder written with backslashes, as a hand-edited settings file or the user may write it, is the same
// folder: the stored one opens at start-up, a typed one on Enter; a path that names no folder either way
// still opens the desktop.
TEST_F(ExplorerTest, AFolderWrittenWithBackslashesOpensThatFolder) {
    const auto backslashed = [](std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    };
    dir.write("data/mobrix2.ini", "[Window.explorer:1]\nFolderPath=" + backslashed(media.string()) + "\\\n");
    std::wstring stored, typed, missing;
    ProgramTest::runProgramWith([&] {
        const Window::WindowHandle window = Window::WindowService::mainWindowHandle();
        Component::ExplorerComponent& first = *explorers().windows[0];
        Ui::processPendingMessages();
        stored = first.currentFolder();
        // Typed into the path box over its whole text, then Enter.
        const auto type = [&](const std::string& text) {
            click(first.pathBox.controlRect, Ui::Testing::LeftButton);
            Ui::Testing::sendKeyEvent(window, true, 'A', 0x04000000 /* Control */, L"\x01", false);
            Ui::Testing::sendKeyEvent(window, false, 'A', 0x04000000, L"\x01", false);
            for (const char c : text) {
                const std::wstring character(1, static_cast<wchar_t>(c));
                const int key = std::toupper(static_cast<unsigned char>(c));
                Ui::Testing::sendKeyEvent(window, true, key, 0, character, false);
                Ui::Testing::sendKeyEvent(window, false, key, 0, character, false);
            }
            Ui::Testing::sendKeyEvent(window, true, 0x01000004 /* Return */, 0, L"\r", false);
            Ui::Testing::sendKeyEvent(window, false, 0x01000004, 0, L"\r", false);
            Ui::processPendingMessages();
            return first.currentFolder();
        };
        typed = type(backslashed((media / "sub").string()));
        missing = type(backslashed((media / "nowhere").string()));
    });
    EXPECT_EQ(stored, media.wstring());
    EXPECT_EQ(typed, (media / "sub").wstring());
    EXPECT_EQ(missing, Platform::Ui::FileBrowser::desktopFolder());
}

// The path box holds one line of printable text: control characters typed or pasted stay out of it, so a
// pasted path with a line break or a tab in it still names its folder on Enter.
TEST_F(ExplorerTest, ThePathBoxKeepsControlCharactersOutOfTypedAndPastedText) {
    std::wstring afterTab, afterPaste, opened;
    ProgramTest::runProgramWith([&] {
        const Window::WindowHandle window = Window::WindowService::mainWindowHandle();
        Component::ExplorerComponent& first = *explorers().windows[0];
        Ui::processPendingMessages();
        const auto key = [&](int code, int modifiers, const std::wstring& text) {
            Ui::Testing::sendKeyEvent(window, true, code, modifiers, text, false);
            Ui::Testing::sendKeyEvent(window, false, code, modifiers, text, false);
            Ui::processPendingMessages();
        };
        click(first.pathBox.controlRect, Ui::Testing::LeftButton);
        key('A', 0x04000000 /* Control */, L"\x01");
        key(0x01000003 /* Backspace */, 0, L"\b");
        key('X', 0, L"x");
        key(0x01000001 /* Tab */, 0, L"\t");
        key('Y', 0, L"y");
        afterTab = first.pathBox.text;
        key('A', 0x04000000, L"\x01");
        ASSERT_TRUE(System::Clipboard::setText(L"\t" + (media / "sub").wstring() + L"\r\n"));
        key('V', 0x04000000, L"\x16");
        afterPaste = first.pathBox.text;
        key(0x01000004 /* Return */, 0, L"\r");
        opened = first.currentFolder();
    });
    EXPECT_EQ(afterTab, L"xy");
    EXPECT_EQ(afterPaste, (media / "sub").wstring());
    EXPECT_EQ(opened, (media / "sub").wstring());
}

// The bookmark commands as the user reaches them: the right click on the toolbar, the real name dialog, the
// Enter key in the path box; the tabs of a group follow the shown names at once.
TEST_F(ExplorerTest, TheToolbarMenuBookmarksTheFolderAndTheGroupTabsFollowAtOnce) {
    std::vector<Ui::MenuItems> menus;
    std::wstring defaultName, boxNamed, tabNamed, boxAfterEnter, boxAfterRemove, tabAfterRemove;
    std::wstring tabLeft, tabBack, hintShown, dataFolder, caption;
    std::vector<std::wstring> dialogTitles, refusals;
    std::size_t refusedDialogs = 1, refusedKept = 1;
    std::int32_t hintTime = 0, listCurrent = -1;
    bool listWithout = true, listOwned = false;
    bool tabsFreshNamed = false, tabsFreshLeft = false, tabsFreshBack = false, tabsFreshRemoved = false;
    ProgramTest::runProgramWith([&] {
        auto* windows = System::Singleton<Window::WindowService>::instance();
        const Window::WindowHandle window = Window::WindowService::mainWindowHandle();
        Component::ExplorerComponent& first = *explorers().windows[0];
        Component::ExplorerComponent& second = *explorers().windows[1];
        windows->setClientGroup(&first, true);
        windows->setClientGroup(&second, true);
        windows->updateLayout();
        Ui::processPendingMessages();
        Component::ExplorerComponent& shown = first.isHidden() ? second : first;
        ASSERT_NE(shown.groupTab(), nullptr);
        EXPECT_EQ(shown.backButton.icon, &Control::IconShape::ArrowLeft);
        EXPECT_EQ(shown.forwardButton.icon, &Control::IconShape::ArrowRight);
        EXPECT_EQ(shown.parentButton.icon, &Control::IconShape::ArrowUp);
        EXPECT_EQ(shown.bookmarkButton.icon, &Control::IconShape::Folder);
        const Window::DockLayout::PixelRect strip = Window::WindowGroupTab::stripRect(shown);
        ASSERT_GT(strip.height, 0);
        const std::wstring folder = (media / "clips.2024").wstring();
        std::filesystem::create_directories(folder);
        shown.browser.navigate(folder);
        Ui::processPendingMessages();

        // Chooses the toolbar menu's entry of that text.
        auto chooseFromToolbar = [&](const std::wstring& text, const Window::ControlRect& at) {
            Ui::Testing::scriptPopupMenuChoice([text](const Ui::MenuItems& items) -> std::uint32_t {
                for (const Ui::MenuItem& item : items)
                    if (item.text == text && item.enabled) return item.id;
                return 0;
            });
            click(at, Ui::Testing::RightButton);
            for (Ui::MenuItems& menu : Ui::Testing::takePopupMenus()) menus.push_back(std::move(menu));
        };
        // Whether the tab strip on screen is what a full paint draws now.
        auto tabsFresh = [&] {
            int w = 0, h = 0;
            const std::vector<std::uint32_t> onScreen = Ui::Testing::shownWindowImage(window, &w, &h);
            const std::vector<std::uint32_t> painted = Ui::Testing::grabWindow(window, &w, &h);
            if (onScreen.size() != painted.size() || onScreen.empty()) return false;
            for (int y = strip.top; y < strip.top + strip.height; ++y)
                for (int x = strip.left; x < strip.left + strip.width; ++x) {
                    const std::size_t at =
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                    if (onScreen[at] != painted[at]) return false;
                }
            return true;
        };

        // The program's data folders are a submenu away.
        Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems& items) -> std::uint32_t {
            for (const Ui::MenuItem& item : items)
                for (const Ui::MenuItem& entry : item.children)
                    if (entry.text == L"アプリケーションデータフォルダ") return entry.id;
            return 0;
        });
        click(shown.forwardButton.controlRect, Ui::Testing::RightButton);
        Ui::Testing::takePopupMenus();
        dataFolder = shown.currentFolder();
        shown.browser.navigate(folder);
        Ui::processPendingMessages();

        // A folder that went away since it was opened cannot be bookmarked: the user is told, no name is asked.
        const std::wstring gone = (media / "gone").wstring();
        std::filesystem::create_directories(gone);
        shown.browser.navigate(gone);
        Ui::processPendingMessages();
        std::filesystem::remove(gone);
        Ui::Testing::takeMessageBoxes();
        chooseFromToolbar(L"ブックマークに追加", shown.parentButton.controlRect);
        for (const Ui::Testing::MessageBoxRecord& box : Ui::Testing::takeMessageBoxes())
            refusals.push_back(box.request.text);
        refusedDialogs = Ui::Testing::takeDialogs().size();
        refusedKept = Component::ExplorerComponent::bookmarks.size();
        shown.browser.navigate(folder);
        Ui::processPendingMessages();

        // Without bookmarks the button gives a hint for three seconds, and no list.
        click(shown.bookmarkButton.controlRect, Ui::Testing::LeftButton);
        hintShown = Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"";
        hintTime = Window::ToolTips::time();
        listWithout = Window::ListBox::isOpen();

        // The name of the folder a path is bookmarked under is itself another folder's path.
        const std::wstring otherFolder = (media / "sub").wstring();
        auto nameNextDialog = [&] {
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                    if (Ui::kindOf(control) == Ui::ControlKind::Label) {
                        caption = Ui::controlText(control);
                    } else if (Ui::kindOf(control) == Ui::ControlKind::Edit) {
                        defaultName = Ui::controlText(control);
                        Ui::setControlText(control, otherFolder);
                    }
                Ui::Testing::pressKey(Ui::VirtualKey::Return);
            });
        };
        nameNextDialog();
        chooseFromToolbar(L"ブックマークに追加", shown.backButton.controlRect);
        dialogTitles = Ui::Testing::takeDialogs();
        boxNamed = shown.pathBox.text;
        tabNamed = shown.getShortTitle();
        tabsFreshNamed = tabsFresh();
        // The list of this window, its folder's entry current.
        click(shown.bookmarkButton.controlRect, Ui::Testing::LeftButton);
        listOwned = Window::ListBox::isOpen() && Window::ListBox::owner() == &shown;
        listCurrent = Window::ListBox::currentIndex();
        Window::ListBox::close();
        // The toolbar's buttons leave the bookmarked folder and come back to it.
        click(shown.backButton.controlRect, Ui::Testing::LeftButton);
        tabLeft = shown.getShortTitle();
        tabsFreshLeft = tabsFresh();
        click(shown.forwardButton.controlRect, Ui::Testing::LeftButton);
        tabBack = shown.getShortTitle();
        tabsFreshBack = tabsFresh();

        chooseFromToolbar(L"ブックマークから削除", shown.parentButton.controlRect);
        boxAfterRemove = shown.pathBox.text;
        tabAfterRemove = shown.getShortTitle();
        tabsFreshRemoved = tabsFresh();

        // Enter goes to the box's text taken as a path, not to the bookmarked folder.
        nameNextDialog();
        chooseFromToolbar(L"ブックマークに追加", shown.forwardButton.controlRect);
        click(shown.pathBox.controlRect, Ui::Testing::LeftButton);
        Ui::Testing::sendKeyEvent(window, true, 0x01000004 /* Return */, 0, L"\r", false);
        Ui::Testing::sendKeyEvent(window, false, 0x01000004, 0, L"\r", false);
        Ui::processPendingMessages();
        boxAfterEnter = shown.currentFolder();
    });
    EXPECT_EQ(std::filesystem::path(dataFolder), dir.path() / "data");
    EXPECT_EQ(refusals, std::vector<std::wstring>{L"このフォルダはブックマークに追加できません"});
    EXPECT_EQ(refusedDialogs, 0u);
    EXPECT_EQ(refusedKept, 0u);
    EXPECT_EQ(hintShown, L"ブックマークを追加すると表示されます");
    EXPECT_EQ(hintTime, 3000);
    EXPECT_FALSE(listWithout);
    EXPECT_TRUE(listOwned);
    EXPECT_EQ(listCurrent, 0);
    EXPECT_EQ(dialogTitles, std::vector<std::wstring>{L"ブックマークの追加"});
    EXPECT_EQ(caption, L"名前");
    EXPECT_EQ(defaultName, L"clips");
    EXPECT_EQ(boxNamed, (media / "sub").wstring());
    EXPECT_EQ(tabNamed, (media / "sub").wstring());
    EXPECT_TRUE(tabsFreshNamed) << "the tab strip still shows the folder's old title";
    EXPECT_NE(tabLeft, tabNamed);
    EXPECT_TRUE(tabsFreshLeft) << "the tab strip still shows the bookmark's name";
    EXPECT_EQ(tabBack, tabNamed);
    EXPECT_TRUE(tabsFreshBack) << "the tab strip still shows the folder left";
    EXPECT_EQ(boxAfterEnter, (media / "sub").wstring());
    EXPECT_EQ(boxAfterRemove, (media / "clips.2024").wstring());
    EXPECT_EQ(tabAfterRemove, L"clips.2024");
    EXPECT_TRUE(tabsFreshRemoved) << "the tab strip still shows the bookmark's name";
    // The menu on a folder that is not bookmarked, then on one that is.
    ASSERT_EQ(menus.size(), 4u);
    std::vector<std::wstring> labels;
    for (const Ui::MenuItem& item : menus[0]) labels.push_back(item.text);
    ASSERT_GE(labels.size(), 6u);
    EXPECT_EQ(std::vector<std::wstring>(labels.begin(), labels.begin() + 5),
              (std::vector<std::wstring>{L"ブックマークに追加", L"ブックマークから削除", L"", L"アプリケーションデータ",
                                         L""}));
    EXPECT_TRUE(menus[0][0].enabled);
    EXPECT_FALSE(menus[0][1].enabled);
    EXPECT_FALSE(menus[2][0].enabled);
    EXPECT_TRUE(menus[2][1].enabled);
    ASSERT_EQ(menus[0][3].children.size(), 11u);
    EXPECT_EQ(menus[0][3].children.front().text, L"アプリケーションデータフォルダ");
    EXPECT_EQ(menus[0][3].children.back().text, L"言語ファイルフォルダ");
}

// The toolbar's own look and feel through the pointer: each button's tip after a rest, the places of the
// buttons, the path row and the browser, and the bookmark list, whose entry chosen with the pointer opens
// its folder in that window; a removed bookmark gives every window showing the folder its path back.
TEST_F(ExplorerTest, TheToolbarsTipsPlacesAndBookmarkListWorkThroughThePointer) {
    const int h = 24;  // ExplorerHeaderHeight of the fixture's style
    dir.write("data/explorer.ini", "[bookmark.0]\r\nname=zeta\r\npath=" + (media / "sub").string() +
                                       "\r\n[bookmark.1]\r\nname=alpha\r\npath=" + media.string() + "\r\n");
    std::vector<std::wstring> tips;
    std::vector<std::vector<std::int32_t>> places;
    std::vector<std::wstring> listed;
    std::int32_t current = -1;
    std::wstring chosen, boxes[2], boxesAfterRemove[2];
    bool listClosed = false;
    ProgramTest::runProgramWith([&] {
        const Window::WindowHandle window = Window::WindowService::mainWindowHandle();
        Component::ExplorerComponent& first = *explorers().windows[0];
        Component::ExplorerComponent& second = *explorers().windows[1];
        Ui::processPendingMessages();
        ASSERT_TRUE(first.browser.navigate(media.wstring()));
        Ui::processPendingMessages();
        for (Window::WindowControl* control : std::initializer_list<Window::WindowControl*>{
                 &first.backButton, &first.forwardButton, &first.parentButton, &first.bookmarkButton}) {
            Window::ToolTips::hide();
            const Window::ControlRect& r = control->controlRect;
            Ui::Testing::sendMouseEvent(window, Ui::Testing::MouseEventKind::Move, r.left + r.width / 2,
                                        r.top + r.height / 2, 0, 0);
            ::Test::processMessagesUntil([] { return Window::ToolTips::isVisible(); });
            tips.push_back(Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"");
        }
        Window::ToolTips::hide();
        // Relative to the window's client rectangle.
        const std::int32_t left = first.clientArea.left, top = first.clientArea.top, width = first.clientArea.width;
        ASSERT_GT(width, 6 * h);
        for (const Window::WindowControl* control : std::initializer_list<const Window::WindowControl*>{
                 &first.backButton, &first.forwardButton, &first.parentButton, &first.pathRow, &first.pathBox,
                 &first.bookmarkButton, &first.browser}) {
            const Window::ControlRect& r = control->controlRect;
            places.push_back({r.left - left, r.top - top, r.width, r.height});
        }
        places.push_back({width, first.clientArea.height});

        click(first.bookmarkButton.controlRect, Ui::Testing::LeftButton);
        // The list shows the shared list as it sorted it.
        ASSERT_EQ(Ui::popupListCount(), 2);
        for (const auto& b : Component::ExplorerComponent::bookmarks) listed.push_back(b.name);
        current = Window::ListBox::currentIndex();
        Ui::Testing::popupListPress(1, false);
        Ui::processPendingMessages();
        listClosed = !Window::ListBox::isOpen();
        chosen = first.currentFolder();

        second.setVisible(true);
        Ui::processPendingMessages();
        ASSERT_TRUE(second.browser.navigate((media / "sub").wstring()));
        Ui::processPendingMessages();
        boxes[0] = first.pathBox.text;
        boxes[1] = second.pathBox.text;
        first.removeBookmark();
        boxesAfterRemove[0] = first.pathBox.text;
        boxesAfterRemove[1] = second.pathBox.text;
    });
    EXPECT_EQ(tips,
              (std::vector<std::wstring>{L"前に戻る", L"次に移動", L"親のフォルダに移動", L"ブックマークを表示"}));
    ASSERT_EQ(places.size(), 8u);
    const std::int32_t width = places[7][0], height = places[7][1];
    EXPECT_EQ(places[0], (std::vector<std::int32_t>{0, 0, h, h}));
    EXPECT_EQ(places[1], (std::vector<std::int32_t>{h, 0, h, h}));
    EXPECT_EQ(places[2], (std::vector<std::int32_t>{2 * h, 0, h, h}));
    EXPECT_EQ(places[3], (std::vector<std::int32_t>{3 * h, 0, width - 3 * h, h}));
    EXPECT_EQ(places[4], (std::vector<std::int32_t>{3 * h, 0, width - 4 * h, h}));
    EXPECT_EQ(places[5], (std::vector<std::int32_t>{width - h, 0, h, h}));
    EXPECT_EQ(places[6], (std::vector<std::int32_t>{0, h, width, height - h}));
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"alpha", L"zeta"}));
    EXPECT_EQ(current, 0);
    EXPECT_TRUE(listClosed);
    EXPECT_EQ(chosen, (media / "sub").wstring());
    EXPECT_EQ(boxes[0], L"zeta");
    EXPECT_EQ(boxes[1], L"zeta");
    EXPECT_EQ(boxesAfterRemove[0], (media / "sub").wstring());
    EXPECT_EQ(boxesAfterRemove[1], (media / "sub").wstring());
}

// The bookmark button lists the names as people read them: numbers by value and case aside, and two names
// that differ only by an accent in a fixed order, the plain one first, however the file held them.
TEST_F(ExplorerTest, TheBookmarkListOrdersNamesByNumberAndTellsAccentedNamesApart) {
    const std::string names[] = {"caf\xc3\xa9", "cafe", "clip10", "Clip2", "clip1"};
    std::string ini;
    for (std::size_t i = 0; i < std::size(names); ++i)
        ini += "[bookmark." + std::to_string(i) + "]\r\nname=" + names[i] + "\r\npath=" + media.string() + "/" +
               std::to_string(i) + "\r\n";
    dir.write("data/explorer.ini", ini);
    std::vector<std::wstring> listed;
    int shown = 0;
    ProgramTest::runProgramWith([&] {
        Component::ExplorerComponent& first = *explorers().windows[0];
        Ui::processPendingMessages();
        click(first.bookmarkButton.controlRect, Ui::Testing::LeftButton);
        shown = Ui::popupListCount();
        for (const auto& b : Component::ExplorerComponent::bookmarks) listed.push_back(b.name);
        Window::ListBox::close();
    });
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"cafe", L"caf\u00e9", L"clip1", L"Clip2", L"clip10"}));
}

// The window's menu is the toolbar's and its gaps': a right click over the path box gives the box's own edit
// menu while it has the focus, and the bookmark commands never.
TEST_F(ExplorerTest, ARightClickOnThePathBoxGivesItsOwnMenuNotTheWindows) {
    std::vector<Ui::MenuItems> overButton, unfocused, focused;
    ProgramTest::runProgramWith([&] {
        Component::ExplorerComponent& first = *explorers().windows[0];
        Ui::processPendingMessages();
        // A menu that opens is dismissed unchosen.
        const auto rightClick = [&](const Window::ControlRect& at) {
            click(at, Ui::Testing::RightButton);
            return Ui::Testing::takePopupMenus();
        };
        overButton = rightClick(first.parentButton.controlRect);
        unfocused = rightClick(first.pathBox.controlRect);
        click(first.pathBox.controlRect, Ui::Testing::LeftButton);
        focused = rightClick(first.pathBox.controlRect);
    });
    ASSERT_EQ(overButton.size(), 1u);
    ASSERT_FALSE(overButton[0].empty());
    EXPECT_EQ(overButton[0][0].text, L"ブックマークに追加");
    EXPECT_TRUE(unfocused.empty());
    ASSERT_EQ(focused.size(), 1u);
    std::vector<std::wstring> labels;
    for (const Ui::MenuItem& item : focused[0]) labels.push_back(item.text);
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"貼り付け", L"すべてを選択"}));
}

// explorer.ini keeps one bookmark a line pair: a folder whose path holds a line break (a name the file
// system allows) cannot be stored and is refused as a folder that cannot be bookmarked, before any name is
// asked; the file written at the end still reads back whole.
TEST_F(ExplorerTest, AFolderWhosePathHoldsALineBreakIsNotBookmarked) {
    std::vector<std::wstring> refusals;
    std::size_t dialogs = 1;
    std::vector<std::wstring> kept;
    for (const char* name : {"a\nb", "c\rd"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        dir.write("data/explorer.ini", "[bookmark.0]\r\nname=clips\r\npath=" + media.string() + "\r\n");
        const std::filesystem::path folder = media / name;
        std::filesystem::create_directories(folder);
        ProgramTest::runProgramWith([&] {
            Component::ExplorerComponent& first = *explorers().windows[0];
            Ui::processPendingMessages();
            ASSERT_TRUE(first.browser.navigate(folder.wstring()));
            Ui::processPendingMessages();
            ASSERT_EQ(first.currentFolder(), folder.wstring());
            Ui::Testing::takeMessageBoxes();
            Ui::Testing::takeDialogs();
            // Were the name asked, the offered one would be taken.
            Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle) { Ui::Testing::pressKey(Ui::VirtualKey::Return); });
            Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems& items) -> std::uint32_t {
                for (const Ui::MenuItem& item : items)
                    if (item.text == L"ブックマークに追加" && item.enabled) return item.id;
                return 0;
            });
            click(first.backButton.controlRect, Ui::Testing::RightButton);
            Ui::Testing::takePopupMenus();
            refusals.clear();
            for (const Ui::Testing::MessageBoxRecord& box : Ui::Testing::takeMessageBoxes())
                refusals.push_back(box.request.text);
            dialogs = Ui::Testing::takeDialogs().size();
        });
        EXPECT_EQ(refusals, std::vector<std::wstring>{L"このフォルダはブックマークに追加できません"});
        EXPECT_EQ(dialogs, 0u);
        kept.clear();
        ProgramTest::runProgramWith([&] {
            for (const auto& b : Component::ExplorerComponent::bookmarks) kept.push_back(b.name + L" = " + b.path);
        });
        EXPECT_EQ(kept, std::vector<std::wstring>{L"clips = " + media.wstring()});
    }
}

// The name field takes a pasted text whole: a name of several lines is kept as one line, so that the file
// written at the end reads back as the same bookmarks (no line of the name is taken for a key or a section).
TEST_F(ExplorerTest, ANamePastedWithLineBreaksIsKeptOnOneLine) {
    dir.write("data/explorer.ini", "[bookmark.0]\r\nname=clips\r\npath=" + media.string() + "\r\n");
    const std::filesystem::path folder = media / "sub";
    std::vector<std::wstring> inRun, readBack;
    ProgramTest::runProgramWith([&] {
        Component::ExplorerComponent& first = *explorers().windows[0];
        Ui::processPendingMessages();
        ASSERT_TRUE(first.browser.navigate(folder.wstring()));
        Ui::processPendingMessages();
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Edit)
                    Ui::setControlText(control, L"take\r\n[bookmark.0]\npath=/elsewhere\r");
            Ui::Testing::pressKey(Ui::VirtualKey::Return);
        });
        Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems& items) -> std::uint32_t {
            for (const Ui::MenuItem& item : items)
                if (item.text == L"ブックマークに追加" && item.enabled) return item.id;
            return 0;
        });
        click(first.backButton.controlRect, Ui::Testing::RightButton);
        Ui::Testing::takePopupMenus();
        ASSERT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"ブックマークの追加"});
        for (const auto& b : Component::ExplorerComponent::bookmarks) inRun.push_back(b.name + L" = " + b.path);
    });
    ProgramTest::runProgramWith([&] {
        for (const auto& b : Component::ExplorerComponent::bookmarks) readBack.push_back(b.name + L" = " + b.path);
    });
    const std::vector<std::wstring> expected{L"clips = " + media.wstring(),
                                             L"take[bookmark.0]path=/elsewhere = " + folder.wstring()};
    EXPECT_EQ(inRun, expected);
    EXPECT_EQ(readBack, expected);
}

// A bookmark file that cannot be written at the end costs this run's bookmarks only: the error is logged and
// the rest of the shut-down (the window settings) goes on.
TEST_F(ExplorerTest, AnUnwritableBookmarkFileDoesNotStopTheShutDown) {
    std::size_t errors = 0;
    // The folder in the file's place comes after the start-up, which found no file to read.
    ProgramTest::runProgramWith([&] {
        Component::ExplorerComponent::bookmarks.push_back({L"clip", media.wstring()});
        std::filesystem::create_directories(dir.path() / "data" / "explorer.ini");
    });
    // The logger has gone with the program: its file keeps the line.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        if (entry.path().extension() == ".log" &&
            ::Test::TempDir::read(entry.path()).find("explorer.ini could not be saved") != std::string::npos)
            ++errors;
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data" / "explorer.ini"));
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    EXPECT_NE(ini.find("[Window.explorer:3]"), std::string::npos) << ini;
}

// A bookmark file that is there but cannot be read at start-up (here another writer holds it, as a second
// copy of the program does while it saves its bookmarks) is no empty list to write back at exit: the file
// keeps every bookmark it holds, and the log says why this run shows none.
TEST_F(ExplorerTest, ABookmarkFileThatCouldNotBeReadIsKeptAtExit) {
    const std::string held = "[bookmark.0]\r\nname=clips\r\npath=" + media.string() + "\r\n";
    dir.write("data/explorer.ini", held);
    const std::wstring path = System::FileName::expanded((dir.path() / "data" / "explorer.ini").wstring());
    System::File writer;
    writer.open(path, System::File::kReplace);
    std::size_t listed = 1, warnings = 0;
    ProgramTest::runProgramWith([&] {
        // The other writer is done before this run ends.
        writer.discard();
        listed = Component::ExplorerComponent::bookmarks.size();
        for (const std::string& line : ::Test::loggedLines())
            if (line.find("it is not written at exit, so its bookmarks are kept") != std::string::npos) ++warnings;
    });
    EXPECT_EQ(listed, 0u);
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(::Test::TempDir::read(iniPath()), held);
    // Read again by the next run.
    std::vector<std::wstring> names;
    ProgramTest::runProgramWith([&] {
        for (const auto& b : Component::ExplorerComponent::bookmarks) names.push_back(b.name);
    });
    EXPECT_EQ(names, std::vector<std::wstring>{L"clips"});
}

// With a language loaded, the hint of the empty bookmark list is a message (the Message table's text, not
// the Menu table's of the same words) and the toolbar menu's labels come from the Menu table.
TEST_F(ExplorerTest, TheExplorersTextsComeFromTheirTablesOfTheLoadedLanguage) {
    dir.write("data/mobrix2.ini", "[Translate]\nLanguage=test\n");
    dir.write("data/Language/test.mbl2",
              "[Message]\nブックマークを追加すると表示されます=Add a bookmark to list it\n"
              "[Menu]\nブックマークを追加すると表示されます=Menu words\nブックマークに追加=Add bookmark\n");
    std::wstring hint, firstLabel;
    ProgramTest::runProgramWith([&] {
        Component::ExplorerComponent& first = *explorers().windows[0];
        Ui::processPendingMessages();
        click(first.bookmarkButton.controlRect, Ui::Testing::LeftButton);
        hint = Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"";
        Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems&) { return 0u; });
        click(first.backButton.controlRect, Ui::Testing::RightButton);
        const std::vector<Ui::MenuItems> menus = Ui::Testing::takePopupMenus();
        if (!menus.empty() && !menus[0].empty()) firstLabel = menus[0][0].text;
    });
    EXPECT_EQ(hint, L"Add a bookmark to list it");
    EXPECT_EQ(firstLabel, L"Add bookmark");
}

// The path box's edit menu acts on the selection the box had when the menu opened: chosen with a click in
// the menu's own loop, "コピー" puts the whole selected path on the clipboard and "切り取り" takes it out of
// the box as well.
TEST_F(ExplorerTest, ThePathBoxMenusCopyAndCutTakeTheSelection) {
    std::wstring path, copied, cut, afterCopy, afterCut;
    std::vector<std::wstring> labels;
    ProgramTest::runProgramWith([&] {
        Component::ExplorerComponent& first = *explorers().windows[0];
        Ui::processPendingMessages();
        const Window::WindowHandle window = Window::WindowService::mainWindowHandle();
        Control::EditControl& box = first.pathBox;
        click(box.controlRect, Ui::Testing::LeftButton);
        path = box.text;
        // Ctrl+A as the desktop delivers it, then a right click and a click on the item in the open menu.
        const auto chooseFromMenu = [&](const std::wstring& item) {
            Ui::Testing::sendKeyEvent(window, true, 'A', 0x04000000 /* Control */, L"\x01", false);
            Ui::Testing::sendKeyEvent(window, false, 'A', 0x04000000, L"\x01", false);
            Ui::processPendingMessages();
            Ui::Testing::scriptPopupMenuInput([item] {
                const auto r = Ui::Testing::openPopupMenuItemRect(item);
                ASSERT_TRUE(r);
                EXPECT_TRUE(Ui::Testing::sendPopupMenuClick(r->x + r->width / 2, r->y + r->height / 2));
            });
            click(box.controlRect, Ui::Testing::RightButton);
        };
        ASSERT_TRUE(System::Clipboard::setText(L"old"));
        chooseFromMenu(L"コピー");
        const auto menus = Ui::Testing::takePopupMenus();
        ASSERT_EQ(menus.size(), 1u);
        for (const Ui::MenuItem& item : menus[0]) labels.push_back(item.text);
        System::Clipboard::getText(copied);
        afterCopy = box.text;
        ASSERT_TRUE(System::Clipboard::setText(L"old"));
        chooseFromMenu(L"切り取り");
        afterCut = box.text;
        System::Clipboard::getText(cut);
        box.text = path;
        box.updateTextLayout();
    });
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"切り取り", L"コピー", L"貼り付け", L"削除"}));
    EXPECT_EQ(afterCopy, path);
    EXPECT_EQ(copied, path);
    EXPECT_EQ(afterCut, L"");
    EXPECT_EQ(cut, path);
}

// The titles of a folder bookmarked under an empty name (the file's first name and path of a section count):
// the tab shows the empty name, the long title the folder; a window without a folder is titled by its
// window title of the loaded language in both places. A floating explorer is refused.
TEST_F(ExplorerTest, AnEmptyBookmarkNameAndAWindowWithoutAFolderTitleTheWindows) {
    dir.write("data/explorer.ini",
              "[bookmark.0]\r\nname=\r\nname=second\r\npath=" + media.string() + "\r\npath=/other\r\n");
    dir.write("data/mobrix2.ini", "[Translate]\nLanguage=test\n");
    dir.write("data/Language/test.mbl2",
              "[Menu]\n\xe3\x83\xa1\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xa2\xe3\x82\xa8\xe3\x82\xaf\xe3\x82\xb9\xe3\x83\x97"
              "\xe3\x83\xad\xe3\x83\xbc\xe3\x83\xa9\xe3\x83\xbc:3=Explorer three\n");
    std::vector<std::wstring> loaded;
    std::wstring box, tab, title, thirdTitle, thirdTab, refusal;
    ProgramTest::runProgramWith([&] {
        Component::ExplorerComponent& first = *explorers().windows[0];
        Component::ExplorerComponent& third = *explorers().windows[2];
        Ui::processPendingMessages();
        for (const auto& b : Component::ExplorerComponent::bookmarks) loaded.push_back(b.name + L" = " + b.path);
        ASSERT_TRUE(first.browser.navigate(media.wstring()));
        Ui::processPendingMessages();
        box = first.pathBox.text;
        tab = first.getShortTitle();
        title = first.getTitle();
        thirdTitle = third.getTitle();
        thirdTab = third.getShortTitle();
        try {
            first.recreateClient();
        } catch (const std::exception& e) {
            refusal = System::utf8ToWide(e.what());
        }
    });
    EXPECT_EQ(loaded, std::vector<std::wstring>{L" = " + media.wstring()});
    EXPECT_EQ(box, L"");
    EXPECT_EQ(tab, L"");
    EXPECT_EQ(title, media.wstring());
    EXPECT_EQ(thirdTitle, L"Explorer three");
    EXPECT_EQ(thirdTab, L"Explorer three");
    EXPECT_EQ(refusal.rfind(L"not support floating window", 0), 0u) << refusal;
    EXPECT_NE(refusal.find(L"Component::ExplorerComponent::recreateClient"), std::wstring::npos) << refusal;
}

}  // namespace
