/*
 * Runs the settings service against a temporary installation and user folder and checks what it
 * reads, derives, logs and writes back. A test writes its conf and ini files first, then creates
 * the service, whose constructor loads them and fills the Setting:: values. Releasing the guard
 * saves mobrix2.ini, so the tests that look at the saved file do so after the release. The later
 * tests set the display mode in the live document and apply a DPI, to see which style entries
 * grow. The service and its document are shared through statics, so one service exists at a time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "platform/os/FileStream.h"
#include "platform/ui/DesktopMetrics.h"
#include "support/LogCapture.h"
#include "system/Config.h"
#include "system/IniFile.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace {

using Setting::SettingService;

// Holds the three keys the service cannot start without, plus optional ones whose values differ
// from the built-in defaults (footer 26 against 24, separator 7 against 5). A test can therefore
// tell a value that was read from one that fell back.
constexpr const char* kInstallStyle =
    "[Layout]\nWindowSeparatorSize=7\nFooterHeight=26\nScrollBarSize=18\nSettingItemHeight=22\n"
    "TitleHeaderHeight=21\nExplorerHeaderHeight=24\nListItemHeight=20\n"
    "[Font]\nDefaultFamily=Noto Sans CJK JP\n";

// Each test gets new folders and no service; the service starts when the test calls create(),
// after its files are written.
class SettingServiceTest : public ::testing::Test {
protected:
    // emplace() first releases a service left from an earlier call, then builds the new one. If
    // the constructor throws, the optional stays empty and the exception reaches the test. The
    // returned reference is valid until the guard is released.
    SettingService& create() {
        service.emplace();
        return *System::Singleton<SettingService>::instance();
    }
    // mobrix2.ini as the released service left it.
    System::IniFile& savedIni() {
        saved.loadFile(System::utf8ToWide(folder.data("mobrix2.ini").string()), false, false);
        return saved;
    }
    // Looks the value up with findValue, where other tests use findOrAddValue, which would add a
    // missing key to the document being checked.
    static std::string text(System::IniFile& ini, const char* section, const char* key) {
        return ini.getSection(section).findValue(key).text.str();
    }

    ::Test::InstallFolder folder;
    // Declared after the folder so that it is destroyed before it: the service writes mobrix2.ini
    // on release, and the folder must still be there.
    std::optional<System::Singleton<SettingService>> service;
    System::IniFile saved;
};

// The two style files are merged key by key. The user's FooterHeight of 30 wins over 26, while the
// keys the user file leaves out keep the installation's values.
TEST_F(SettingServiceTest, UserStyleOverridesOnlyTheKeysItNames) {
    folder.writeInstall("style.conf", kInstallStyle);
    folder.writeUser("style.conf", "[Layout]\nFooterHeight=30\n");
    create();
    EXPECT_EQ(Setting::FooterHeight, 30);
    EXPECT_EQ(Setting::WindowSeparatorSize, 7);
    EXPECT_EQ(Setting::ScrollBarSize, 18);
    EXPECT_EQ(Setting::SettingItemHeight, 22);
    // Derived and not read from a file: the item height of 22 plus 2.
    EXPECT_EQ(Setting::SettingItemRowHeight, 24);
    EXPECT_EQ(Setting::TitleHeaderHeight, 21);
    EXPECT_EQ(Setting::ExplorerHeaderHeight, 24);
    EXPECT_EQ(Setting::ListItemHeight, 20);
    EXPECT_EQ(Setting::DefaultFamily, L"Noto Sans CJK JP");
}

// The file holds just the three required keys, so the other values come from the program. The item
// height is 18 here, which shows the row height following it to 20.
TEST_F(SettingServiceTest, OptionalStyleKeysHaveDefaults) {
    folder.writeInstall("style.conf", "[Layout]\nSettingItemHeight=18\nExplorerHeaderHeight=24\nListItemHeight=20\n");
    create();
    EXPECT_EQ(Setting::WindowSeparatorSize, 5);
    EXPECT_EQ(Setting::FooterHeight, 24);
    EXPECT_EQ(Setting::ScrollBarSize, 20);
    EXPECT_EQ(Setting::TitleHeaderHeight, 22);
    EXPECT_EQ(Setting::SettingItemRowHeight, 20);
    EXPECT_EQ(Setting::DefaultFamily, L"Yu Gothic UI");
}

// The setting rows are two pixels taller than the item height. A hand-edited size past what a window can
// show is held at the largest one (and a negative required size at none), with the key in the log, so that
// no panel's sum over it wraps round to a negative row.
TEST_F(SettingServiceTest, LayoutSizesPastTheLargestWindowAreHeldWithAWarning) {
    // The rows sit on both sides of the limit: 32767 passes without a warning, 32768 is the first
    // to be held. The row height is computed after holding, so it may reach 32769.
    const struct {
        const char* item;
        std::int32_t held;
        bool warned;
    } cases[] = {{"22", 22, false},
                 {"32767", 32767, false},
                 {"32768", 32767, true},
                 {"2147483647", 32767, true},
                 {"-5", 0, true}};
    for (const auto& c : cases) {
        // Two of the keys are tested through the installation's file and ListItemHeight through
        // the user's, so the limit is shown to apply to both layers. The 20 here is overridden by
        // the user file.
        folder.writeInstall("style.conf", std::string("[Layout]\nSettingItemHeight=") + c.item +
                                              "\nExplorerHeaderHeight=" + c.item + "\nListItemHeight=20\n");
        folder.writeUser("style.conf", std::string("[Layout]\nListItemHeight=") + c.item + "\n");
        ::Test::LogCapture log;
        create();
        EXPECT_EQ(Setting::SettingItemHeight, c.held) << c.item;
        EXPECT_EQ(Setting::SettingItemRowHeight, c.held + 2) << c.item;
        EXPECT_EQ(Setting::ExplorerHeaderHeight, c.held) << c.item;
        EXPECT_EQ(Setting::ListItemHeight, c.held) << c.item;
        // The warnings are joined into one text so that each key can be looked for without
        // depending on their order or number.
        std::string text;
        for (const ::Test::LogEntry& entry : log.ofType("WARN")) text += entry.message + "\n";
        EXPECT_EQ(text.find("[Layout] SettingItemHeight=") != std::string::npos, c.warned) << text;
        EXPECT_EQ(text.find("[Layout] ExplorerHeaderHeight=") != std::string::npos, c.warned) << text;
        EXPECT_EQ(text.find("[Layout] ListItemHeight=") != std::string::npos, c.warned) << text;
        // Released inside the loop so that this row's service ends under its own log capture, not
        // within the next row's create().
        service.reset();
    }
}

// A bad user value falls back to the built-in default, not to the installation's value: the
// separator becomes 5 although the installed style says 7, and the footer 24 although it says 26.
// A negative optional size is replaced as well, whereas a negative required one is held at 0.
TEST_F(SettingServiceTest, InvalidOptionalLayoutSizesFallBackWithAWarning) {
    folder.writeInstall("style.conf", kInstallStyle);
    folder.writeUser("style.conf",
                     "[Layout]\nWindowSeparatorSize=wide\nFooterHeight=-3\nGroupTabHeight=18\nExplorerWindowNum=x\n"
                     "PlayerControlHeight=-1\nLevelMeterWidth=12\n");
    ::Test::LogCapture log;
    create();
    EXPECT_EQ(Setting::WindowSeparatorSize, 5);
    EXPECT_EQ(Setting::FooterHeight, 24);
    EXPECT_EQ(Setting::GroupTabHeight, 18);
    EXPECT_EQ(Setting::ExplorerWindowNum, 1);
    // The preview windows' bars take the shipped sizes; a good value is kept.
    EXPECT_EQ(Setting::PlayerControlHeight, 36);
    EXPECT_EQ(Setting::LevelMeterWidth, 12);
    // One warning for each of the four bad entries: wide, -3, x and -1. The two good ones, 18 and
    // 12, add none.
    EXPECT_EQ(log.count("WARN"), 4u);
}

// The first three styles each leave out one required key. The others hold a word or an empty text
// in place of the number, which ends the start in the same way.
TEST_F(SettingServiceTest, RequiredLayoutKeyMissingOrInvalidEndsStartUp) {
    const char* cases[] = {
        "[Layout]\nExplorerHeaderHeight=24\nListItemHeight=20\n",
        "[Layout]\nSettingItemHeight=22\nListItemHeight=20\n",
        "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\n",
        "[Layout]\nSettingItemHeight=tall\nExplorerHeaderHeight=24\nListItemHeight=20\n",
        "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=tall\n",
        "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=\n",
    };
    for (const char* style : cases) {
        folder.writeInstall("style.conf", style);
        try {
            create();
            ADD_FAILURE() << "no failure for " << style;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("ini file parameter invalid format(int) or undefined."),
                      std::string::npos)
                << e.what();
        }
        // A constructor that throws must leave neither an instance nor a document pointer behind,
        // or the next create() would begin with remains of the failed one.
        EXPECT_EQ(System::Singleton<SettingService>::instance(), nullptr);
        EXPECT_EQ(System::Config::document, nullptr);
    }
}

TEST_F(SettingServiceTest, ABadStyleValueIsReportedInTheFileThatHoldsIt) {
    struct Case {
        const char* user;  // null: no user file
        const char* install;
        std::string file;
        const char* line;
    };
    const Case cases[] = {
        {nullptr, "[Layout]\nExplorerHeaderHeight=24\nSettingItemHeight=tall\nListItemHeight=20\n",
         folder.install("style.conf").string(), "(line 3)"},
        {"[Layout]\nSettingItemHeight=tall\n", kInstallStyle, folder.data("style.conf").string(), "(line 2)"},
    };
    for (const Case& c : cases) {
        // Removing a file that is not there is no error, so this works on the first pass too and
        // keeps the rows independent of their order.
        std::filesystem::remove(folder.data("style.conf"));
        if (c.user) folder.writeUser("style.conf", c.user);
        folder.writeInstall("style.conf", c.install);
        try {
            create();
            ADD_FAILURE() << "no failure for " << c.install;
        } catch (const std::exception& e) {
            const std::string expected = "file=" + c.file + c.line + " section=Layout key=SettingItemHeight";
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

// With no mobrix2.ini in the folder the fields hold their defaults, and the release writes all of
// them out, not just the changed one.
TEST_F(SettingServiceTest, EditGroupDefaultsWithoutIniAndAllKeysWrittenBack) {
    folder.writeInstall("style.conf", kInstallStyle);
    SettingService& settings = create();
    EXPECT_EQ(settings.projectWidth, 1920);
    EXPECT_EQ(settings.projectHeight, 1080);
    EXPECT_EQ(settings.projectVideoRate, 30);
    EXPECT_EQ(settings.projectVideoScale, 1);
    EXPECT_EQ(settings.projectAudioRate, 44100);
    EXPECT_FLOAT_EQ(settings.tempoBeatPerMinute, 120.0f);
    EXPECT_EQ(settings.tempoBeatTime, 4);
    EXPECT_EQ(settings.gridWidth, 200);
    EXPECT_EQ(settings.gridHeight, 200);
    EXPECT_EQ(settings.gridX, L"16,-16");
    EXPECT_EQ(settings.dragAutoScrollRatio, 50);
    // Changed through the field alone, so finding 64 in the file shows that saving takes the
    // fields' current values.
    settings.gridWidth = 64;
    service.reset();

    System::IniFile& ini = savedIni();
    // The fractional fields are written with six decimals, so a tempo of 120 is stored as
    // "120.000000".
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"ProjectWidth", "1920"},      {"ProjectHeight", "1080"},
        {"ProjectVideoRate", "30"},    {"ProjectVideoScale", "1"},
        {"ProjectAudioRate", "44100"}, {"TempoBeatPerMinute", "120.000000"},
        {"TempoBeatTime", "4"},        {"TempoOffsetTime", "0.000000"},
        {"GridWidth", "64"},           {"GridHeight", "200"},
        {"GridX", "16,-16"},           {"GridY", "16,-16"},
        {"GridStep", "200.000000"},    {"GridRange", "10000.000000"},
        {"EnableEnterSubmit", "0"},    {"DragAutoScrollRatio", "50"}};
    // The size check catches a key that is written but not listed; the loop below it catches a
    // missing or different one.
    EXPECT_EQ(ini.getSection("Edit").size(), expected.size());
    for (const auto& [key, value] : expected) EXPECT_EQ(text(ini, "Edit", key), value) << key;
    // Read before the Direct3D service exists, the key is created empty and so written for it.
    ASSERT_TRUE(ini.getSection("Direct3D").contains("HighDpiMode"));
    EXPECT_EQ(text(ini, "Direct3D", "HighDpiMode"), "");
}

// A section the service does not know has to pass through load and save untouched, and a key
// missing from the file (ProjectHeight) still gets its default of 1080.
TEST_F(SettingServiceTest, StoredValuesAndUnknownSectionsSurviveARun) {
    folder.writeInstall("style.conf", kInstallStyle);
    folder.writeUser("mobrix2.ini", "[Edit]\r\nProjectWidth=1280\r\nGridX=8,-8\r\n[Somebody]\r\nkey=kept\r\n");
    SettingService& settings = create();
    EXPECT_EQ(settings.projectWidth, 1280);
    EXPECT_EQ(settings.gridX, L"8,-8");
    EXPECT_EQ(settings.projectHeight, 1080);
    service.reset();
    System::IniFile& ini = savedIni();
    EXPECT_EQ(text(ini, "Edit", "ProjectWidth"), "1280");
    EXPECT_EQ(text(ini, "Somebody", "key"), "kept");
}

// A mobrix2.ini that is there but cannot be read at start (here another writer holds it) is not replaced at
// exit by a file of this run's defaults: the user's settings stay as they were.
TEST_F(SettingServiceTest, AnUnreadableIniIsKeptInsteadOfOverwrittenWithDefaults) {
    folder.writeInstall("style.conf", kInstallStyle);
    const std::string stored = "[Edit]\r\nProjectWidth=1280\r\n[Somebody]\r\nkey=kept\r\n";
    folder.writeUser("mobrix2.ini", stored);
    Platform::Os::FileStream writer;
    // While this stream is open the service cannot read the file. Nothing is written to it, and
    // discard() later drops it, leaving the stored content in place.
    ASSERT_EQ(writer.open(folder.data("mobrix2.ini").string(), Platform::Os::FileStream::Mode::Replace), 0);
    ::Test::LogCapture log;
    SettingService& settings = create();
    // Let go before the service is released, so an unchanged file shows that the service itself
    // held back from saving and was not merely blocked by the writer.
    writer.discard();
    // The stored 1280 could not be read, so this run works with the default width.
    EXPECT_EQ(settings.projectWidth, 1920);
    service.reset();
    EXPECT_EQ(::Test::TempDir::read(folder.data("mobrix2.ini")), stored);
    ASSERT_EQ(log.count("WARN"), 1u);
    EXPECT_NE(log.ofType("WARN")[0].message.find("mobrix2.ini"), std::string::npos);

    // Readable again, the next run takes the settings and writes them back.
    SettingService& next = create();
    EXPECT_EQ(next.projectWidth, 1280);
    next.gridWidth = 64;
    service.reset();
    EXPECT_EQ(text(savedIni(), "Edit", "GridWidth"), "64");
    EXPECT_EQ(text(saved, "Somebody", "key"), "kept");
}

// Both files are layered per key, not per section: the user's Blur size of 9 replaces 1, while
// mode in the same section keeps the installed 2.
TEST_F(SettingServiceTest, SystemAndEffectFilesLayerUserOverInstallation) {
    folder.writeInstall("style.conf", kInstallStyle);
    folder.writeInstall("system.conf",
                        "[Config]\nMainThreadPriority=1\nPixelFormat=10\n[FrameRate]\n29.97=30000/1001\n");
    folder.writeUser("system.conf", "[Config]\nMainThreadPriority=-1\n");
    folder.writeInstall("effect.conf", "[Blur]\nsize=1\nmode=2\n[Glow]\nsize=3\n");
    folder.writeUser("effect.conf", "[Blur]\nsize=9\n");
    SettingService& settings = create();
    EXPECT_EQ(settings.system.config.findOrAddValue("MainThreadPriority").toInt(0), -1);
    EXPECT_EQ(settings.system.config.findOrAddValue("PixelFormat").toInt(0), 10);
    // The key itself contains a dot and the value a slash; both are kept as plain text.
    EXPECT_EQ(settings.system.frameRate.findOrAddValue("29.97").text, "30000/1001");
    EXPECT_EQ(settings.effect.findOrAddValue("Blur", "size").text, "9");
    EXPECT_EQ(settings.effect.findOrAddValue("Blur", "mode").text, "2");
    EXPECT_EQ(settings.effect.findOrAddValue("Glow", "size").text, "3");
}

TEST_F(SettingServiceTest, MeasuredValuesAreFilled) {
    folder.writeInstall("style.conf", kInstallStyle);
    const SettingService& settings = create();
    const SettingService::System& system = settings.system;
    EXPECT_GT(system.counterFrequency, 0);
    EXPECT_GT(system.startCounter, 0);
    EXPECT_GT(system.memorySize, 0);
    EXPECT_FLOAT_EQ(system.dpiScale, 1.0f);

    // What the desktop tells replaces the start values (drag 6, screen 1920 x 1080, double click 500 ms).
    const Platform::Ui::DesktopMetrics desktop = Platform::Ui::desktopMetrics();
    // Asserted before use, because the optionals are dereferenced below and a desktop that reports
    // nothing would leave them empty.
    ASSERT_TRUE(desktop.dragDistance && desktop.screenWidth && desktop.screenHeight && desktop.doubleClickTime);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // On a real desktop the measured values may happen to equal the start values, so the
    // difference is demanded just for the offscreen platform.
    if (platform && std::string(platform) == "offscreen") {
        // The test desktop tells other values, so a value that was not read shows.
        ASSERT_NE(*desktop.dragDistance, 6);
        ASSERT_NE(*desktop.screenWidth, 1920);
        ASSERT_NE(*desktop.screenHeight, 1080);
        ASSERT_NE(*desktop.doubleClickTime, 500);
    }
    // The desktop gives one drag distance, which serves as both width and height.
    EXPECT_EQ(system.dragWidth, *desktop.dragDistance);
    EXPECT_EQ(system.dragHeight, *desktop.dragDistance);
    EXPECT_EQ(system.screenWidth, *desktop.screenWidth);
    EXPECT_EQ(system.screenHeight, *desktop.screenHeight);
    EXPECT_EQ(system.doubleClickTime, *desktop.doubleClickTime);
}

// Callbacks are registered with the class before a service exists, and the constructor runs them
// in the order they were added.
TEST_F(SettingServiceTest, ReloadCallbacksRunOnceAtConstructionInOrder) {
    // Static because the callbacks stay registered after this test ends and capture nothing. The
    // flag prevents a second registration when the test is repeated in the same process.
    static std::vector<int> calls;
    static bool added = false;
    if (!added) {
        SettingService::addReloadCallback([](SettingService&) { calls.push_back(1); });
        SettingService::addReloadCallback([](SettingService&) { calls.push_back(2); });
        added = true;
    }
    // Other tests that create a service in this process run the callbacks too, so earlier entries
    // are dropped first.
    calls.clear();
    folder.writeInstall("style.conf", kInstallStyle);
    create();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

// One style entry and its expected text after scaling by 1.5.
struct ScaleCase {
    const char* section;
    const char* before;
    const char* after;
};

// Layout sizes round to the nearest whole number and stay at 1 or more: 5 gives 7.5 and so 8,
// while 0 and -4 both end at 1. A font entry scales the number before the comma and keeps the
// family after it; of "9,A,B" the size becomes 14 and the first family remains. Text that does not
// start with a number is left as it was.
TEST(SettingServiceScale, LayoutAndFontSizesAtOneAndAHalf) {
    const ScaleCase cases[] = {
        {"Layout", "24", "36"},
        {"Layout", "5", "8"},
        {"Layout", "0", "1"},
        {"Layout", "-4", "1"},
        {"Layout", "2000000000", "2147483647"},  // a size that grows past the largest stays the largest
        {"Layout", "wide", "wide"},
        {"Layout", "", ""},
        {"Font", "12,Noto Sans", "18,Noto Sans"},
        {"Font", "12", "18"},
        {"Font", "9,A,B", "14,A"},
        {"Font", "big,Noto", "big,Noto"},
        {"Font", "2000000000,Noto", "2147483647,Noto"},
    };
    for (const ScaleCase& c : cases) {
        System::IniFile style;
        style.findOrAddValue(c.section, "key").text = c.before;
        SettingService::scaleStyle(style, 1.5f);
        EXPECT_EQ(style.findOrAddValue(c.section, "key").text, c.after) << c.section << " " << c.before;
    }
    // A number in a section other than Layout and Font is not a size, so it must come through
    // unchanged.
    System::IniFile other;
    other.findOrAddValue("Color", "key").text = "24";
    SettingService::scaleStyle(other, 1.5f);
    EXPECT_EQ(other.findOrAddValue("Color", "key").text, "24");
}

// Scaling needs both a mode that is on and a DPI other than 96. The two cases that change nothing
// come first, since the last one alters the layout text.
TEST_F(SettingServiceTest, HighDpiModeScalesOnlyWhenOnAndAwayFrom96) {
    folder.writeInstall("style.conf", kInstallStyle);
    SettingService& settings = create();
    // The live document the service reads the mode from, so setting the key here takes effect at
    // the next applyHighDpiMode call. It exists as long as the service does.
    System::IniFile& ini = *System::Config::document;

    ini.findOrAddValue("Direct3D", "HighDpiMode").text = "0";
    settings.applyHighDpiMode(144);
    EXPECT_EQ(settings.layout.findOrAddValue("FooterHeight").text, "26");
    EXPECT_FLOAT_EQ(settings.system.dpiScale, 1.0f);

    ini.findOrAddValue("Direct3D", "HighDpiMode").text = "1";
    settings.applyHighDpiMode(96);
    EXPECT_EQ(settings.layout.findOrAddValue("FooterHeight").text, "26");
    EXPECT_FLOAT_EQ(settings.system.dpiScale, 1.0f);

    settings.applyHighDpiMode(144);
    // The scale is the DPI over 96: 144 / 96 = 1.5. The footer goes from 26 to 39, and the
    // separator from 7 to 10.5, rounded to 11.
    EXPECT_FLOAT_EQ(settings.system.dpiScale, 1.5f);
    EXPECT_EQ(settings.layout.findOrAddValue("FooterHeight").text, "39");
    EXPECT_EQ(settings.layout.findOrAddValue("WindowSeparatorSize").text, "11");
}

// The Layout section also holds the number of explorer windows: the sizes grow with the display, the
// count stays what the user set.
TEST_F(SettingServiceTest, TheExplorerWindowCountIsNotScaledWithTheSizes) {
    // The Layout section appears twice in this file; the second block adds its key to the first.
    folder.writeInstall("style.conf", std::string(kInstallStyle) + "[Layout]\nExplorerWindowNum=3\n");
    SettingService& settings = create();
    System::Config::document->findOrAddValue("Direct3D", "HighDpiMode").text = "1";
    settings.applyHighDpiMode(144);
    // Reloaded before the checks, so they cover the values the program works with and not just the
    // stored text. Scaled like a size, the count of 3 would have become 5.
    settings.reload();
    EXPECT_EQ(Setting::FooterHeight, 39);
    EXPECT_EQ(Setting::ExplorerWindowNum, 3);
}

// The layer-height menu's entries are a label and a height: only the height grows with the display.
TEST_F(SettingServiceTest, LayerHeightMenuEntriesScaleTheirHeightOnly) {
    // The last two entries have no height and a height that is no number; both must keep their
    // text.
    folder.writeInstall("style.conf", std::string(kInstallStyle) +
                                          "[Layout]\nLayerHeightMenu0=中,30\nLayerHeightMenu1=2倍,60\n"
                                          "LayerHeightMenu2=小\nLayerHeightMenu3=小,narrow\n");
    SettingService& settings = create();
    System::Config::document->findOrAddValue("Direct3D", "HighDpiMode").text = "1";
    settings.applyHighDpiMode(144);
    const struct {
        const char* key;
        const char* after;
    } cases[] = {
        {"LayerHeightMenu0", "中,45"},
        {"LayerHeightMenu1", "2倍,90"},  // a label that begins with digits is still a label
        {"LayerHeightMenu2", "小"},
        {"LayerHeightMenu3", "小,narrow"},
    };
    // The number after the comma grows, 30 to 45 and 60 to 90. Taking the leading digits as the
    // size instead would turn the 2 of the second label into 3.
    for (const auto& c : cases) EXPECT_EQ(settings.layout.findOrAddValue(c.key).text, c.after) << c.key;
}

// The default family is a name, not a size: a family whose name begins with digits stays the family on an
// enlarged display, while the sizes of the Font section grow.
TEST_F(SettingServiceTest, TheDefaultFamilyIsNotScaledWithTheFontSizes) {
    folder.writeInstall("style.conf", kInstallStyle);
    // Both names begin with digits. Read as a size, the default family would count as 851 and be
    // enlarged, so its key is exempt; the control font's name is protected by standing after the
    // comma.
    folder.writeUser("style.conf", "[Font]\nDefaultFamily=851ゴチカ\nControl=12,07やさしさゴシック\n");
    SettingService& settings = create();
    System::Config::document->findOrAddValue("Direct3D", "HighDpiMode").text = "1";
    settings.applyHighDpiMode(144);
    settings.reload();
    EXPECT_EQ(Setting::DefaultFamily, L"851ゴチカ");
    EXPECT_EQ(settings.font.findOrAddValue("Control").text, "18,07やさしさゴシック");
}

// The display mode is read again at every start: a hand-edited value that is no number must not keep the
// program from starting. It counts as unset, as the GPU service's own group reads it, and the other
// values of the file survive the run.
TEST_F(SettingServiceTest, AHighDpiModeThatIsNoNumberCountsAsUnset) {
    folder.writeInstall("style.conf", kInstallStyle);
    folder.writeUser("mobrix2.ini", "[Direct3D]\r\nHighDpiMode=on\r\n[Edit]\r\nProjectWidth=1280\r\n");
    // A pointer, because the assignment happens inside the ASSERT_NO_THROW statement, where a
    // reference could not be bound for later use.
    SettingService* settings = nullptr;
    ::Test::LogCapture log;
    ASSERT_NO_THROW(settings = &create());
    ASSERT_EQ(log.count("WARN"), 1u);
    EXPECT_NE(log.ofType("WARN")[0].message.find("HighDpiMode=on"), std::string::npos);
    EXPECT_EQ(settings->projectWidth, 1280);
    // After the invalid text the sizes do grow at 144 DPI, 26 to 39, unlike with a key that is
    // missing altogether.
    settings->applyHighDpiMode(144);
    EXPECT_FLOAT_EQ(settings->system.dpiScale, 1.5f);
    EXPECT_EQ(settings->layout.findOrAddValue("FooterHeight").text, "39");
}

// Without the key (a first start) the sizes stay as written; the GPU service's group writes its default.
TEST_F(SettingServiceTest, AnUnsetHighDpiModeScalesNothing) {
    folder.writeInstall("style.conf", kInstallStyle);
    SettingService& settings = create();
    settings.applyHighDpiMode(144);
    EXPECT_FLOAT_EQ(settings.system.dpiScale, 1.0f);
    EXPECT_EQ(settings.layout.findOrAddValue("FooterHeight").text, "26");
}

}  // namespace
