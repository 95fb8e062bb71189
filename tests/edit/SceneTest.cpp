// Project and scene records: scene defaults from the settings, the scene table, copied scenes, the display
// history, the timeline zoom, the selection and frame-rate conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "EditTestSupport.h"
#include "edit/FrameRate.h"
#include "edit/FrameZoom.h"
#include "edit/ObjectSelection.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/SelectIf.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/SettingService.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"

namespace {

// A program folder of the test's own with the settings service built on it.
class WithSettings {
public:
    // Everything the settings service reads must be on disk before it is constructed in the last
    // line, and the variables must already point at this folder. A system.conf is written just
    // when text for it is given.
    WithSettings(const std::string& userIni, const std::string& systemConf = {}) {
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()));
        dir.write("style.conf", "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\n");
        dir.write("data/mobrix2.ini", userIni);
        if (!systemConf.empty()) dir.write("system.conf", systemConf);
        settings.emplace();
    }
    // The settings go before the variables and, as the folder is a member destroyed after this
    // body, also before the files they were read from.
    ~WithSettings() {
        settings.reset();
        System::FileName::clearVariableList();
    }

    Test::TempDir dir;
    // Optional, so that construction can wait until the constructor body has written the files.
    std::optional<System::Singleton<Setting::SettingService>> settings;
};

// The scene reads the settings while it is constructed, so the folder object has to exist first.
// GridY is missing from the text on purpose: it shows a built-in default standing beside values
// that were read.
TEST(Scene, TakesTheProjectDefaultsTheSettingsHoldWhenMade) {
    WithSettings folder(
        "[Edit]\nProjectWidth=3840\nProjectHeight=2160\nProjectVideoRate=60\nProjectVideoScale=1\n"
        "ProjectAudioRate=48000\nGridX=8,-8,32\nTempoBeatPerMinute=90\n");
    const Edit::Scene scene(3, 0);
    EXPECT_EQ(scene.width, 3840);
    EXPECT_EQ(scene.height, 2160);
    EXPECT_EQ(scene.videoRate, 60);
    EXPECT_EQ(scene.videoScale, 1);
    EXPECT_EQ(scene.audioRate, 48000);
    EXPECT_EQ(scene.gridX, (std::vector<std::int32_t>{8, -8, 32}));
    EXPECT_EQ(scene.gridY, (std::vector<std::int32_t>{16, -16}));
    EXPECT_FLOAT_EQ(scene.tempoBpm, 90.0f);
    EXPECT_EQ(scene.name, L"Scene3");
    EXPECT_EQ(scene.getLaneCount(), 1);
    EXPECT_EQ(scene.frameZoom.zoom, 10000);
    EXPECT_EQ(scene.selectFrameStart, -1);
    EXPECT_EQ(scene.getFocusObject(), nullptr);
}

TEST(Scene, SettingsNoSceneCanHaveGiveWayToTheirDefaults) {
    // A hand-edited mobrix2.ini: each value no scene can have falls back alone, with a WARN naming its key;
    // the values beside it stay.
    struct Values {
        // The rows below fill these fields by position, so a field added or moved here has to be
        // moved in each row too.
        std::int32_t width, height, rate, scale, audioRate, gridWidth, gridHeight, tempoBeat;
        float gridStep, gridRange, tempoOffset;
    };
    struct Case {
        const char* name;
        const char* ini;
        Values expected;
        std::vector<std::string> refused;
    };
    // Rate and scale are judged as one quotient and fall back together to 30/1, with a warning
    // that names the rate: 24/0 has no value, and 1/1001 is just too slow where 1/1000 is still
    // accepted. The last row holds values that must pass and others refuse their neighbours: width
    // 16384 against 16385, audio rate 3072000 against 3072001. Zero is fine for GridRange and
    // TempoBeatTime but not for the sizes, and a negative TempoOffsetTime is valid while nan is
    // not.
    const Case cases[] = {
        {"zeros",
         "ProjectWidth=0\nProjectHeight=720\nProjectVideoRate=0\nProjectVideoScale=1\nProjectAudioRate=0\n",
         {1920, 720, 30, 1, 44100, 200, 200, 4, 200.0f, 10000.0f, 0.0f},
         {"ProjectWidth", "ProjectVideoRate", "ProjectAudioRate"}},
        {"negatives and no divisor",
         "ProjectWidth=-1\nProjectHeight=-1080\nProjectVideoRate=24\nProjectVideoScale=0\nProjectAudioRate=-48000\n"
         "GridWidth=0\nGridHeight=-5\nGridStep=-200\nGridRange=-1\nTempoBeatTime=-4\nTempoOffsetTime=nan\n",
         {1920, 1080, 30, 1, 44100, 200, 200, 4, 200.0f, 10000.0f, 0.0f},
         {"ProjectWidth", "ProjectHeight", "ProjectVideoRate", "ProjectAudioRate", "GridWidth", "GridHeight",
          "GridStep", "GridRange", "TempoBeatTime", "TempoOffsetTime"}},
        {"beyond the largest",
         "ProjectWidth=16385\nProjectHeight=100000\nProjectVideoRate=30000\nProjectAudioRate=3072001\n",
         {1920, 1080, 30, 1, 44100, 200, 200, 4, 200.0f, 10000.0f, 0.0f},
         {"ProjectWidth", "ProjectHeight", "ProjectVideoRate", "ProjectAudioRate"}},
        {"a rate too slow from two fine numbers",
         "ProjectVideoRate=1\nProjectVideoScale=1001\n",
         {1920, 1080, 30, 1, 44100, 200, 200, 4, 200.0f, 10000.0f, 0.0f},
         {"ProjectVideoRate"}},
        {"the limits themselves",
         "ProjectWidth=16384\nProjectHeight=1\nProjectVideoRate=1\nProjectVideoScale=1000\nProjectAudioRate=3072000\n"
         "GridWidth=1\nGridHeight=1\nGridStep=0.5\nGridRange=0\nTempoBeatTime=0\nTempoOffsetTime=-2.5\n",
         {16384, 1, 1, 1000, 3072000, 1, 1, 0, 0.5f, 0.0f, -2.5f},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WithSettings folder(std::string("[Edit]\n") + c.ini);
        // Starts after the settings are loaded and before the scene is made, so the warnings
        // counted below are those of the scene and not of reading the file.
        const ::Test::LogCapture log;
        const Edit::Scene scene(1, 0);
        EXPECT_EQ(scene.width, c.expected.width);
        EXPECT_EQ(scene.height, c.expected.height);
        EXPECT_EQ(scene.videoRate, c.expected.rate);
        EXPECT_EQ(scene.videoScale, c.expected.scale);
        EXPECT_EQ(scene.audioRate, c.expected.audioRate);
        EXPECT_EQ(scene.gridWidth, c.expected.gridWidth);
        EXPECT_EQ(scene.gridHeight, c.expected.gridHeight);
        EXPECT_FLOAT_EQ(scene.gridStep, c.expected.gridStep);
        EXPECT_FLOAT_EQ(scene.gridRange, c.expected.gridRange);
        EXPECT_EQ(scene.tempoBeat, c.expected.tempoBeat);
        EXPECT_FLOAT_EQ(scene.tempoOffset, c.expected.tempoOffset);
        const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
        // The equal count together with the search for each key rules out a warning about a value
        // that was accepted.
        EXPECT_EQ(warnings.size(), c.refused.size());
        for (const std::string& key : c.refused) {
            const bool named = std::any_of(warnings.begin(), warnings.end(), [&](const ::Test::LogEntry& entry) {
                return entry.message.find(key) != std::string::npos;
            });
            EXPECT_TRUE(named) << key;
        }
    }
}

TEST(Scene, DefaultNamesAndGridLists) {
    EXPECT_EQ(Edit::Scene::getDefaultName(0), L"Root");
    EXPECT_EQ(Edit::Scene::getDefaultName(12), L"Scene12");
    // Starts with other numbers to show that parsing replaces the old contents and does not append
    // to them. From "4,-5,x,7" the 7 is lost as well, since reading ends at the x.
    std::vector<std::int32_t> list{1, 2};
    Edit::Scene::parseGridList(list, L"4,-5,x,7");
    EXPECT_EQ(list, (std::vector<std::int32_t>{4, -5})) << "stops at the first part that is no number";
    Edit::Scene::parseGridList(list, L"");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Edit::Scene::formatIntList({}), L"");
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an
    // int, and the minus sign is applied after the literal is read.
    EXPECT_EQ(Edit::Scene::formatIntList({16, -16, 2147483647, -2147483647 - 1}), L"16,-16,2147483647,-2147483648");
    Edit::Scene::parseGridList(list, Edit::Scene::formatIntList({8, 0, -3}));
    EXPECT_EQ(list, (std::vector<std::int32_t>{8, 0, -3})) << "the two forms read each other";
}

TEST(Scene, DefaultNamesFollowTheLoadedLanguage) {
    WithSettings folder("[Translate]\nLanguage=English\n");
    // The settings that name the language are already loaded, but the translate service, made
    // further down, is what needs this file, so it can still be written here.
    folder.dir.write("data/Language/English.mbl2", "[Name]\nRoot=Top\nScene=Cut\n");
    {
        System::Singleton<Translate::TranslateService> translate;
        ASSERT_TRUE(Translate::translationActive);
        EXPECT_EQ(Edit::Scene::getDefaultName(0), L"Top");
        EXPECT_EQ(Edit::Scene::getDefaultName(12), L"Cut12") << "the word is translated, the id is appended";
        Edit::Project project;
        EXPECT_EQ(project.findOrCreateScene(3)->name, L"Cut3");
    }
    // The flag is global and is set back by hand, so that this test and those after it get the
    // untranslated names again.
    Translate::translationActive = false;
    EXPECT_EQ(Edit::Scene::getDefaultName(3), L"Scene3");
}

// A new scene gets the highest order in the table plus one, not an order derived from its id or
// from the number of scenes.
TEST(Project, SceneTableOrdersNewScenesAfterTheHighest) {
    Edit::Project project;
    const auto first = project.findOrCreateScene(5);
    EXPECT_EQ(first->displayOrder, 0) << "an empty table starts at 0";
    EXPECT_EQ(project.findOrCreateScene(5), first) << "an existing id gives its scene";
    project.findOrCreateScene(6)->displayOrder = 4;
    project.findOrCreateScene(7)->displayOrder = 7;
    // The orders are now 0, 4 and 7 for scenes 5, 6 and 7, so the next scene gets 8 although the
    // table holds just three.
    project.findScene(5)->displayOrder = 0;
    EXPECT_EQ(project.findOrCreateScene(9)->displayOrder, 8);
    EXPECT_EQ(project.findScene(42), nullptr);
    EXPECT_EQ(project.findScene(9)->id, 9u);
    // One more than INT32_MAX would overflow, so the new scene shares the largest order with scene
    // 7.
    project.findScene(7)->displayOrder = INT32_MAX;
    EXPECT_EQ(project.findOrCreateScene(10)->displayOrder, INT32_MAX) << "the largest order does not wrap to first";
}

TEST(Project, CopiedSceneIsLookedUpAgain) {
    Edit::Project project;
    EXPECT_EQ(project.getCopiedScene(), nullptr);
    project.copiedScene = project.findOrCreateScene(2);
    EXPECT_EQ(project.getCopiedScene(), project.copiedScene);
    // Erases from the table directly, without removeScene, which would also clear copiedScene. The
    // pointer therefore stays set, and the empty result comes from looking the scene up again.
    project.scenes.erase(2);
    EXPECT_EQ(project.getCopiedScene(), nullptr) << "deleted since it was copied";
    EXPECT_NE(project.copiedScene, nullptr);
}

TEST(Project, DisplayHistoryKeepsTheNewestHundred) {
    Edit::Project project;
    // A new project shows scene 0, so this asks to record the scene already on display.
    project.pushSceneHistory(0);
    EXPECT_TRUE(project.displayHistory.empty()) << "the shown scene itself is not recorded";
    // The history is still empty, so scene 0, which is being left, is entered first and scene 1 is
    // put in front of it.
    project.pushSceneHistory(1);
    EXPECT_EQ(project.displayHistory, (std::deque<std::uint32_t>{1, 0})) << "the scene being left goes in first";
    project.displaySceneId = 1;
    // The push comes before displaySceneId changes, because it compares the new id with the scene
    // still shown. The loop further down keeps to the same order.
    project.pushSceneHistory(2);
    project.displaySceneId = 2;
    EXPECT_EQ(project.displayHistory, (std::deque<std::uint32_t>{2, 1, 0}));
    // Stepping back over two entries and then showing another scene drops them.
    project.displayHistoryPos = 2;
    // Position 2 in {2, 1, 0} points at scene 0, so that is the scene now shown. The next push
    // discards the two newer entries, puts 5 in front of the 0 and sets the position back to 0.
    project.displaySceneId = 0;
    project.pushSceneHistory(5);
    EXPECT_EQ(project.displayHistory, (std::deque<std::uint32_t>{5, 0}));
    EXPECT_EQ(project.displayHistoryPos, 0);
    // Makes 190 pushes, well over the limit. The oldest entries fall off the back, and 199, the
    // last one pushed, stays in front.
    for (std::uint32_t id = 10; id < 200; ++id) {
        project.pushSceneHistory(id);
        project.displaySceneId = id;
    }
    EXPECT_EQ(project.displayHistory.size(), 100u);
    EXPECT_EQ(project.displayHistory.front(), 199u);
}

TEST(Project, PathWithoutAFileName) {
    Edit::Project project;
    EXPECT_FALSE(project.hasFilePath());
    // A path that ends in a separator names a folder and not a file. The backslash form must be
    // recognised on every platform the test runs on.
    project.path = L"C:\\work\\";
    EXPECT_FALSE(project.hasFilePath());
    project.path = L"/work/a.mbp2";
    EXPECT_TRUE(project.hasFilePath());
}

TEST(FrameZoom, StepsAlongTheLevels) {
    struct Case {
        std::int32_t zoom;
        std::int32_t steps;
        std::int32_t expected;
    };
    // A zoom between two levels steps like the level below it: 1200 behaves as 1000 does, going up
    // to 1500 and down to 750. A zoom outside the levels counts as one place beyond the end, so 10
    // goes up to 20, the first level, and 200000 goes down by two to 75000. Results past either
    // end stop at 20 or 100000, and a step of 0 also brings an outside value back into the range.
    const Case cases[] = {
        {1200, 1, 1500},
        {1200, -1, 750},
        {1000, 1, 1500},
        {1000, -1, 750},
        {100000, 1, 100000},
        {20, -1, 20},
        {10, 1, 20},
        {10, 0, 20},
        {200000, 0, 100000},
        {20, 100, 100000},
        // Above every level a step down lands on the last level, not on the one below it.
        {200000, -1, 100000},
        {100001, 1, 100000},
        {200000, -2, 75000},
    };
    for (const Case& c : cases) {
        const Edit::FrameZoom step = Edit::FrameZoom(c.zoom).getStepZoom(c.steps);
        EXPECT_EQ(step.zoom, c.expected) << c.zoom << " by " << c.steps;
        // Works on a copy so that the stepped value stays as checked. The limiter was not set
        // here; it must come with the result of getStepZoom.
        Edit::FrameZoom limited = step;
        limited.setZoom(1);
        EXPECT_EQ(limited.zoom, 20) << "the step's limiter clamps";
    }
    // 100000 is the last level, and a value just above it gets the index after it. This is why one
    // step down from there lands on 100000 itself.
    EXPECT_EQ(Edit::FrameZoom(100001).getLevelIndex(), 27);
    EXPECT_EQ(Edit::FrameZoom(20).getLevelIndex(), 0);
    Edit::FrameZoom zoom(500000);
    zoom.setLimit(&Edit::FrameZoom::clampZoom);
    EXPECT_EQ(zoom.zoom, 100000) << "a limiter applies at once";
}

TEST(ObjectSelection, AddsOnceAndNeverFromALockedLayer) {
    EditTest::TestRegistry registry;
    Edit::Scene scene(0, 0);
    const auto a = scene.createObject(L"図形", 0, 0, 10);
    const auto control = scene.createObject(L"グループ制御", 3, 0, 10);
    const auto locked = scene.createObject(L"図形", 2, 0, 10);
    scene.updateLayerLanes();
    // The lock is set after the objects are in place, so what is tested is the selection refusing
    // the object and not its creation on a locked layer.
    scene.findLayerLane(2)->layer->lock = 1;

    Edit::ObjectSelection& selection = scene.selection;
    // Set by hand so that the first add has something to clear.
    selection.ctrlAnchor = a.get();
    selection.add(a, scene);
    EXPECT_EQ(selection.ctrlAnchor, nullptr);
    // Neither the repeated object nor the one on the locked layer may enter the list, and the
    // locked object must not be marked as selected either.
    selection.add(a, scene);
    selection.add(locked, scene);
    EXPECT_EQ(selection.objects, (std::vector<std::shared_ptr<Edit::Object>>{a}));
    EXPECT_EQ(locked->selected, 0);
    EXPECT_EQ(selection.controlsLayers, 0);
    // The group control stands on layer 3. Adding it raises the controlsLayers flag, which the
    // figure before it did not, and brings maxLayer to 3.
    selection.add(control, scene);
    EXPECT_EQ(selection.controlsLayers, 1);
    EXPECT_EQ(selection.maxLayer, 3);
    // Takes the object out of the list and clears its mark, but the flag remains because the
    // figure is still selected.
    selection.unselect(control);
    EXPECT_EQ(control->selected, 0);
    EXPECT_EQ(selection.objects.size(), 1u);
    EXPECT_EQ(selection.controlsLayers, 1) << "cleared only when emptied";
}

TEST(SelectIf, KeepsOrderOfMatchingElements) {
    Edit::Project project;
    std::vector<std::shared_ptr<Edit::Scene>> list;
    // The ids are deliberately out of numerical order, and the picked scenes must appear as they
    // stand in this list: 4, then 7.
    for (std::uint32_t id : {0u, 4u, 2u, 7u}) list.push_back(project.findOrCreateScene(id));
    const auto picked =
        Edit::selectIf(list, [](const std::shared_ptr<Edit::Scene>& s) { return s->id != 0 && s->id != 2; });
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0]->id, 4u);
    EXPECT_EQ(picked[1]->id, 7u);
}

TEST(FrameRate, ConvertsThroughTheNamedRatesOrArithmetically) {
    System::IniFile conf;
    // Each key is a frame rate and each value its exact fraction. "59.94fps" still counts as 59.94
    // by its leading number, "bad" has no number, and "24000/x" has no readable divisor, so the
    // last two must be passed over.
    conf.loadMemory("[FrameRate]\n29.97=30000/1001\n59.94fps=60000/1001\nbad=1/1\n23.976=24000/x\n");
    const auto table = conf.getSection("FrameRate");
    struct Case {
        double fps;
        std::int32_t rate;
        std::int32_t scale;
    };
    // A rate found in the table gives its named fraction. Others are written with a power of ten
    // as the scale and are not reduced: 23.5 becomes 235/10 and not 47/2. 23.976 is in the table
    // with an unreadable value, so it too goes this way and gives 23976/1000.
    const Case cases[] = {{29.97, 30000, 1001}, {59.94, 60000, 1001},  {30.0, 30, 1},
                          {23.5, 235, 10},      {23.976, 23976, 1000}, {0.0, 0, 1}};
    for (const Case& c : cases) {
        const Edit::FrameRate rate = Edit::FrameRate::fromFps(c.fps, table);
        EXPECT_EQ(rate.rate, c.rate) << c.fps;
        EXPECT_EQ(rate.scale, c.scale) << c.fps;
    }
    // The pair is found in the table and gives its key, 29.97. Plain division would give about
    // 29.97003, which this comparison would not accept.
    EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(30000, 1001, table), 29.97);
    EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(24, 1, table), 24.0);
    // The pair 1/1 does match the value of the entry "bad", but its key cannot serve as a rate, so
    // the result comes from the division.
    EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(1, 1, table), 1.0) << "an entry whose key is no number is skipped";
}

// Without a table argument both functions use the one in system.conf, which is why the settings
// must be alive here. The scale of 1001 proves the table was read, since 29.97 worked out
// arithmetically would have a power of ten as its scale.
TEST(FrameRate, ReadsTheSystemSettingsTable) {
    WithSettings folder("", "[FrameRate]\n29.97=30000/1001\n");
    EXPECT_EQ(Edit::FrameRate::fromFps(29.97).scale, 1001);
    EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(30000, 1001), 29.97);
}

}  // namespace
