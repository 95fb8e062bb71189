// What the program's other parts read of a running export, through the hooks the program installs: the
// caches (their waveform builds pause), the project commands (automatic backups and restarts wait).

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/commands/ProjectCommands.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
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

}  // namespace
