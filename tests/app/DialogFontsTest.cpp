// The dialogs take the dialog font of the shared resources, made from style.conf's Font key "Control",
// once the program has started; a value that is not a size falls back with a warning instead of ending the
// start-up. The fixed display size (HighDpiMode 0) is one size for the program's controls and the
// toolkit's own font alike, whatever the desktop's DPI.

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "media/resource/ResourceService.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopMetrics.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/TestHooks.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Logger.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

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

// The toolkit font's pixel height and the setting rows' height in a run with that display mode.
std::pair<int, int> runWithDisplayMode(const ::Test::TempDir& dir, int mode) {
    ::Test::makeProgramFolder(dir.path(), false);
    dir.write("style.conf",
              "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nTimeGaugeHeight=24\n"
              "LayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n[Font]\nControl=13,DejaVu Sans\n");
    dir.write("data/mobrix2.ini", "[Direct3D]\r\nHighDpiMode=" + std::to_string(mode) + "\r\n");
    std::pair<int, int> sizes{0, 0};
    ProgramTest::runProgramWith([&] { sizes = {Ui::Testing::interfaceFontPixelHeight(), Setting::SettingItemHeight}; });
    Ui::processPendingMessages();
    Ui::postQuitMessage(0);
    Ui::runMessageLoop();
    System::FileName::clearVariableList();
    Ui::Testing::reset();
    return sizes;
}

// The desktop's DPI is the platform's: CTest runs this once more on a 144-DPI screen.
TEST(DialogFontsTest, TheFixedDisplaySizeIsOneScaleForTheControlsAndTheToolkitsFont) {
    ASSERT_TRUE(Ui::ensureApplication());
    const int desktopFont = Ui::Testing::interfaceFontPixelHeight();
    ::Test::TempDir fixedDir, enlargedDir;
    const auto [fixedFont, fixedRow] = runWithDisplayMode(fixedDir, 0);
    const auto [enlargedFont, enlargedRow] = runWithDisplayMode(enlargedDir, 1);
    ASSERT_GT(fixedFont, 0);
    ASSERT_GT(enlargedFont, 0);
    // Fixed: the rows keep their 96-DPI height, and so does the font.
    EXPECT_EQ(fixedRow, 22);
    const double scale = enlargedRow / 22.0;
    EXPECT_NEAR(fixedFont * scale, enlargedFont, 1.0) << "rows " << fixedRow << " / " << enlargedRow;
    // Enlarged: the toolkit's font is the desktop's own, scaled as the rows are.
    EXPECT_EQ(enlargedFont, desktopFont);
    // The next run of the process starts from the desktop's font again.
    EXPECT_EQ(Ui::Testing::interfaceFontPixelHeight(), desktopFont);
}

// A first start has no display mode in mobrix2.ini: the sizes stay as written and the GPU service's group
// writes its own default, the enlarged mode, at exit, so the second start follows the desktop's DPI.
TEST(DialogFontsTest, TheFixedDisplaySizeHoldsAtTheFirstStartAndTheEnlargedOneFromTheSecond) {
    ASSERT_TRUE(Ui::ensureApplication());
    ::Test::TempDir dir;
    ::Test::makeProgramFolder(dir.path(), false);
    dir.write("style.conf",
              "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nTimeGaugeHeight=24\n"
              "LayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n[Font]\nControl=13,DejaVu Sans\n");
    const auto run = [&] {
        System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()));
        std::pair<float, int> seen{0.0f, 0};
        ProgramTest::runProgramWith([&] {
            seen = {System::Singleton<Setting::SettingService>::instance()->system.dpiScale,
                    Setting::SettingItemHeight};
        });
        Ui::processPendingMessages();
        Ui::postQuitMessage(0);
        Ui::runMessageLoop();
        System::FileName::clearVariableList();
        Ui::Testing::reset();
        return seen;
    };
    const double dpi = Ui::desktopMetrics().dpi.value_or(96.0);
    const auto [firstScale, firstRow] = run();
    EXPECT_FLOAT_EQ(firstScale, 1.0f);
    EXPECT_EQ(firstRow, 22);

    System::IniFile ini;
    ini.loadFile((dir.path() / "data" / "mobrix2.ini").wstring(), false, false);
    EXPECT_EQ(ini.getSection("Direct3D").findValue("HighDpiMode").text.str(), "1");

    const auto [secondScale, secondRow] = run();
    EXPECT_FLOAT_EQ(secondScale, static_cast<float>(dpi / 96.0));
    EXPECT_EQ(secondRow, static_cast<int>(std::lround(22 * dpi / 96.0)));
}

}  // namespace
