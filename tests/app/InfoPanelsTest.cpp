// The information surfaces as the program installs them: the status footer and the title from the
// style's templates, through the real service table, main window and event service.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ProgramRun.h"
#include "component/info/StatusComponent.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/FileName.h"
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

}  // namespace
