// The dialogs take the dialog font of the shared resources, made from style.conf's Font key "Control",
// once the program has started; a value that is not a size falls back with a warning instead of ending the
// start-up.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "media/resource/ResourceService.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/TestHooks.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/Logger.h"
#include "system/Singleton.h"

namespace {

namespace Ui = Platform::Ui;

struct Started {
    bool begun = false;
    int height = 0;
    int width = 0;
    std::wstring family;
    bool warned = false;
};

// Runs the program with that Font section and reports what the dialogs measure.
Started runWithFont(const ::Test::TempDir& dir, const std::string& control) {
    ::Test::makeProgramFolder(dir.path(), false);
    dir.write("style.conf",
              "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nTimeGaugeHeight=24\n"
              "LayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n[Font]\nControl=" +
                  control + "\n");
    Started started;
    ProgramTest::runProgramWith([&] {
        started.begun = true;
        Ui::measureText(L"MMMM", false, started.width, started.height);
        started.family = System::Singleton<Resource::ResourceService>::instance()->gdiFonts.regular.family;
        for (const std::string& line : ::Test::loggedLines())
            started.warned = started.warned || (line.find("WARN") != std::string::npos &&
                                                line.find("[Font] Control is missing or invalid") != std::string::npos);
    });
    Ui::processPendingMessages();
    Ui::postQuitMessage(0);
    Ui::runMessageLoop();
    System::FileName::clearVariableList();
    Ui::Testing::reset();
    return started;
}

TEST(DialogFontsTest, DialogsTakeTheControlFontAndABadSizeFallsBack) {
    ASSERT_TRUE(Ui::ensureApplication());
    // The same text in the desktop's font, before the program sets the dialogs' font.
    int desktopWidth = 0, desktopHeight = 0;
    Ui::measureText(L"MMMM", false, desktopWidth, desktopHeight);

    ::Test::TempDir large;
    const Started big = runWithFont(large, "40,DejaVu Sans");
    ASSERT_TRUE(big.begun);
    EXPECT_FALSE(big.warned);
    EXPECT_EQ(big.family, L"DejaVu Sans");
    // A 40-pixel font: lines at least 40 pixels high, well above the desktop's font.
    EXPECT_GE(big.height, 40);
    EXPECT_GT(big.height, desktopHeight);
    EXPECT_GT(big.width, desktopWidth);

    ::Test::TempDir bad;
    const Started fallback = runWithFont(bad, "large,DejaVu Sans");
    ASSERT_TRUE(fallback.begun) << "the start-up went on";
    EXPECT_TRUE(fallback.warned);
    // The fallback size (12 pixels) is applied, not the 40 of the run before.
    EXPECT_LT(fallback.height, big.height / 2);
    EXPECT_GT(fallback.height, 0);
}

}  // namespace
