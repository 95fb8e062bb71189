// The information surfaces as the program installs them: the status footer and the title from the
// style's templates, through the real service table, main window and event service.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ProgramRun.h"
#include "component/info/HistogramComponent.h"
#include "component/info/LogComponent.h"
#include "component/info/StatusComponent.h"
#include "component/info/SystemInfoComponent.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "media/ImageBuffer.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/Clipboard.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "window/WindowFooter.h"
#include "window/WindowService.h"

namespace {

namespace Ui = Platform::Ui;

class InfoPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        Ui::Testing::reset();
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
    }

    static Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    static Window::WindowFooter& footer() { return *System::Singleton<Window::WindowService>::instance()->footer(); }
    static std::wstring title() { return System::Singleton<Window::WindowService>::instance()->title; }

    ::Test::TempDir dir;
};

TEST_F(InfoPanelsTest, TheFooterFollowsTheSceneAndCursorAndTheTitleTheProjectFile) {
    std::wstring left, right, leftAt45, titleNew, titleSaved, titleEdited, titleSavedAgain;
    std::size_t warnings = 0;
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
        titleEdited = title();
        projects.saveProjectOrAs();
        titleSavedAgain = title();
        for (const std::string& line : ::Test::loggedLines())
            if (line.find("invalid footer text variable. {Unknown}") != std::string::npos) ++warnings;
    });
    EXPECT_EQ(titleNew, L"Mobrix Tavlek2");
    EXPECT_EQ(right, L"1920x1080 30fps 44.1khz{}");
    EXPECT_NE(left.find(L" 1/"), std::wstring::npos) << left;
    EXPECT_NE(left.find(L"00:00:00.00"), std::wstring::npos) << left;
    EXPECT_NE(leftAt45.find(L" 46/"), std::wstring::npos) << leftAt45;
    EXPECT_NE(leftAt45.find(L"00:00:01.50"), std::wstring::npos) << leftAt45;
    EXPECT_EQ(titleSaved, L"movie.mbp2");
    EXPECT_EQ(titleEdited, L"movie.mbp2*");
    EXPECT_EQ(titleSavedAgain, L"movie.mbp2");
    EXPECT_GE(warnings, 1u);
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
        timerWhileHidden = log.view.timerRunning;
        log.setVisible(true);
        Ui::processPendingMessages();
        timerWhileShown = log.view.timerRunning;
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
    std::wstring real, faked, failed;
    std::size_t errors = 0;
    ProgramTest::runProgramWith([&] {
        auto& panel = *System::Singleton<Component::SystemInfoComponent>::instance();
        runningHidden = panel.info.running;
        panel.setVisible(true);
        Ui::processPendingMessages();
        runningShown = panel.info.running;
        // The first text comes with the first tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        Ui::processPendingMessages();
        real = panel.info.text;
        panel.info.sources.videoMemory = [](std::uint64_t& budget, std::uint64_t& usage) {
            budget = 3u << 30;
            usage = 1u << 30;
            return true;
        };
        panel.info.sources.workingSet = [] { return std::optional<std::uint64_t>(512u << 20); };
        panel.info.sources.availableMemory = [] { return std::optional<std::uint64_t>(3u << 19); };
        panel.info.updateTimerEvent();
        faked = panel.info.text;
        panel.info.sources.workingSet = [] { return std::optional<std::uint64_t>(); };
        panel.info.updateTimerEvent();
        failed = panel.info.text;
        for (const std::string& line : ::Test::loggedLines())
            if (line.find("GetProcessMemoryInfo failed.") != std::string::npos) ++errors;
        panel.setVisible(false);
        runningHiddenAgain = panel.info.running;
    });
    EXPECT_FALSE(runningHidden);
    EXPECT_TRUE(runningShown);
    EXPECT_FALSE(runningHiddenAgain);
    EXPECT_EQ(real.rfind(L"CPU: ", 0), 0u) << real;
    EXPECT_NE(real.find(L"\n\nGPU: "), std::wstring::npos) << real;
    EXPECT_NE(faked.find(L"MEM: 512.0MB / 1.5MB / "), std::wstring::npos) << faked;
    EXPECT_NE(faked.find(L"MEM: 1024.0MB / 2048.0MB / "), std::wstring::npos) << faked;
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(errors, 1u);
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

}  // namespace
