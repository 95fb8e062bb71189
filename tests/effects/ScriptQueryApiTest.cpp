// The obj queries of a script filter on both engines: getinfo's names and result counts, getvalue's
// targets, track items, layers, time arguments and the effect-item form, interpolation, data and filter.

#include <chrono>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "ScriptApiFixture.h"
#include "edit/Layer.h"
#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "effects/ScriptLock.h"
#include "effects/ScriptMovement.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "support/AppFolder.h"
#include "support/TempDir.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace {

using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptQueryApiTest : public ScriptRun {};

// The message of a failed pcall, or "ok".
const char* kFailure = "local function fails(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or e end\n";

TEST_P(ScriptQueryApiTest, InfoNamesGiveTheirResults) {
    scene().tempoBpm = 150.5f;
    scene().tempoBeat = 3;
    scene().tempoOffset = 0.25f;
    const Lines lines = run(std::string(kFailure) +
                            "print(select('#', obj.getinfo('image_max')), obj.getinfo('image_max'))\n"
                            "print(select('#', obj.getinfo('bpm')), obj.getinfo('bpm'))\n"
                            "print(obj.getinfo('version'), obj.getinfo('filter'), obj.getinfo('saving'))\n"
                            "print(obj.getinfo('script_path'))\n"
                            "print(obj.getinfo('clock') > 0, obj.getinfo('script_time') >= 0)\n"
                            "print(fails(obj.getinfo, 'Version'))\n");
    // The tempo is the scene's own, not the grid's default.
    const Lines expected = {"2 16384 16384", "3 150.5 3 0.25", "2003800 false false",
                            "/s/",           "true true",      "invalid get info name"};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
    EXPECT_NE(lines.back().find(expected.back()), std::string::npos) << lines.back();
}

// "saving" is true while the program's output service runs an export, from its start to its end, and
// false again afterwards.
TEST_P(ScriptQueryApiTest, SavingIsTrueWhileAnExportRuns) {
    addScript("print(obj.getinfo('saving'))\n");
    System::Singleton<Plugin::OutputService> service;
    Plugin::OutputService& output = *System::Singleton<Plugin::OutputService>::instance();
    output.ui = {};
    struct QuickRun : Plugin::OutputFile {
        QuickRun(const Edit::Scene& scene, Plugin::OutputService* service)
            : OutputFile(L"x", scene, Plugin::OutputPlugin::kVideo, service) {}
        bool save() override { return true; }
    };
    ASSERT_TRUE(output.startRun(std::make_shared<QuickRun>(scene(), &output)));
    output.flushWorker();
    const Lines during = printed();
    output.outputFileEnd();
    const Lines after = printed();
    EXPECT_EQ(during, Lines{"true"});
    EXPECT_EQ(after, Lines{"false"});
}

// The run's time counts from the start of the script itself: a run that first waited for the script lock
// behind another thread (here for two seconds) reports only its own few milliseconds.
TEST_P(ScriptQueryApiTest, ScriptTimeLeavesOutTheWaitForTheLock) {
    addScript("print(obj.getinfo('script_time'))\n");
    std::promise<void> held;
    std::thread holder([&held] {
        Plugin::ScriptLock::lock();
        held.set_value();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Plugin::ScriptLock::unlock();
    });
    held.get_future().wait();
    const Lines lines = printed();
    holder.join();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(std::stod(lines[0]), 0.0);
    EXPECT_LT(std::stod(lines[0]), 1000.0);
}

TEST_P(ScriptQueryApiTest, ValuesOfTargetsTracksAndTimes) {
    auto object = addScript(std::string(kFailure) +
                            "--track0:Size,0,100,50\n--track@speed:Speed,0,10,2.5,0.01\n--check@flag:Flag,1\n"
                            "print(obj.getvalue(0), obj.getvalue('0'), obj.getvalue('track.0'), "
                            "obj.getvalue('track.speed'))\n"
                            "print(obj.getvalue('x'), obj.getvalue('zoom'), obj.getvalue('aspect'), "
                            "obj.getvalue('alpha'))\n"
                            "print(obj.getvalue('frame_s'), obj.getvalue('frame_e'), obj.getvalue('time'))\n"
                            "print(obj.getvalue('time', 1.5), obj.getvalue('time', 1.5, -1), "
                            "obj.getvalue('time', 1.5, 7))\n"
                            "print(obj.getvalue('scenechange'))\n"
                            "print(fails(obj.getvalue, 'track.flag'))\n"
                            "print(fails(obj.getvalue, 'w'))\n");
    setNumber(*object, L"X", 12);
    setNumber(*object, L"拡大率", 200);
    const Lines lines = printed(3);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "50 50 50 2.5");
    EXPECT_EQ(lines[1], "12 200 0 1");
    EXPECT_EQ(lines[2], "0 99 0.1");
    // 99 frames at 30 per second from the end; a section beyond the midpoints counts from the end too.
    EXPECT_EQ(lines[3], "1.5 4.8 4.8");
    EXPECT_EQ(lines[4], "0");
    EXPECT_NE(lines[5].find("invalid get value target"), std::string::npos) << lines[5];
    EXPECT_NE(lines[6].find("invalid get value target"), std::string::npos) << lines[6];
}

// Times far beyond any frame hold at the last frame a scene can reach (2^31 - 1 frames at 30 per
// second), in either direction; a time that is no number reads as none given, a section number beyond
// every midpoint counts from the end however large.
TEST_P(ScriptQueryApiTest, TimesFarOutOfRangeSaturate) {
    addScript(
        "--track0:Size,0,100,50\n"
        "print(obj.getvalue('time', 1e300), obj.getvalue('time', math.huge), obj.getvalue(0, 1e300))\n"
        "print(obj.getvalue('time', -1e300) < -7e7, obj.getvalue('time', -math.huge) < -7e7)\n"
        "print(obj.getvalue('time', 0/0), obj.getvalue('time', 1.5, 1e300), obj.getvalue('time', 1.5, 0/0))\n"
        "print(obj.getvalue('x', 0/0), obj.getvalue('x', math.huge))\n");
    const Lines lines = printed(3);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "71582788.233333 71582788.233333 50");
    EXPECT_EQ(lines[1], "true true");
    EXPECT_EQ(lines[2], "0.1 4.8 1.5");
    EXPECT_EQ(lines[3], "0 0");
}

TEST_P(ScriptQueryApiTest, LayersCountOnlyWhenTheyShowAnObject) {
    auto drawn = addObject(1, small());
    setNumber(*drawn, L"X", -7);
    addObject(2, small());
    scene().findLayerLane(2)->layer->hide = 1;
    addScript(
        "print(obj.getvalue('layer1'), obj.getvalue('layer 2 .x'), obj.getvalue('layer3'), "
        "obj.getvalue('layer3.x'), obj.getvalue('layer9'), obj.getvalue('layer9.x'))\n"
        "print(pcall(obj.getvalue, 'layerx'))\n");
    const Lines lines = printed();
    ASSERT_EQ(lines.size(), 2u);
    // No result at all where a rest follows a layer that does not count: the last call adds nothing.
    EXPECT_EQ(lines[0], "true -7 false nil false");
    EXPECT_NE(lines[1].find("invalid stoi argument"), std::string::npos) << lines[1];
}

// Layer numbers at the ends of the integer range name no layer: the lowest (whose layer index lies below
// it) counts as no layer like 0 does, and one beyond the range fails as the conversion does.
TEST_P(ScriptQueryApiTest, LayerNumbersAtTheEndsOfTheRange) {
    addScript(
        "print(obj.getvalue('layer-2147483648'), obj.getvalue('layer-2147483648.x'), obj.getvalue('layer0'), "
        "obj.getvalue('layer2147483647'), obj.getvalue('layer2147483647.x'), 'end')\n"
        "print(pcall(obj.getvalue, 'layer2147483648'))\n");
    const Lines lines = printed();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "false nil false false nil end");
    EXPECT_NE(lines[1].find("stoi argument out of range"), std::string::npos) << lines[1];
}

// A script in an object of filter effects alone reads the placement of the object its chain works on. A
// layer counts only for an enabled picture at the frame: not for one whose object is such a filter chain,
// one with nothing at the frame, or one whose picture is switched off.
TEST_P(ScriptQueryApiTest, FilterChainsAndLayersWithoutAPicture) {
    auto below = addObject(0, small());
    setNumber(*below, L"X", 12);
    auto later = scene().createEmptyObject(3, 50, 99);
    later->effects = {std::make_shared<DrawTest::PictureInput>(small()), make(L"標準描画")};
    auto off = addObject(4, small());
    off->effects.front()->disable = 1;
    auto chain = scene().createEmptyObject(1, 0, 99);
    chain->effects = {scriptFilter("local r = {obj.getvalue('x'), obj.getvalue('frame_e')}\n"
                                   "for _, n in ipairs({2, 4, 5}) do\n"
                                   "  r[#r + 1] = tostring(obj.getvalue('layer' .. n))\n"
                                   "  r[#r + 1] = select('#', obj.getvalue('layer' .. n .. '.x'))\n"
                                   "end\n"
                                   "print(table.concat(r, ' '))\n"),
                      make(L"標準描画")};
    refreshLanes();
    const Lines lines = printed();
    EXPECT_EQ(lines, Lines{"12 99 false 0 false 0 false 0"});
}

TEST_P(ScriptQueryApiTest, EffectItemFormReadsTheNamedEffectsItem) {
    auto object = addScript(std::string(kFailure) +
                            "print(obj.getvalue('標準描画', 'X'), obj.getvalue('標準描画:0', 'X'), "
                            "obj.getvalue('標準描画:1', 'X'), obj.getvalue('標準描画', 'none'))\n"
                            "print(fails(obj.getvalue, '標準描画:a', 'X'))\n");
    setNumber(*object, L"X", 9);
    const Lines lines = printed();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "9 9 nil");  // an unknown item gives no result
    EXPECT_NE(lines[1].find("invalid stoi argument"), std::string::npos) << lines[1];
}

TEST_P(ScriptQueryApiTest, InterpolationDataAndFilter) {
    const Lines lines = run(std::string(kFailure) +
                            "--data@d:4\n"
                            "print(obj.interpolation(0.5, 0, 0, 1, 1), obj.interpolation(0.3, 0, 2, 2, 5))\n"
                            "print(obj.interpolation(0.5, 0, 0, 0, 0, 1, 1, 1, 1))\n"
                            "print(select('#', obj.interpolation(0, 0,0,0, 1,1,1, 2,2,2, 3,3,3)))\n"
                            "print(type(obj.data('d')), fails(obj.data, 'missing'))\n"
                            "print(fails(obj.filter, 'x'))\n"
                            "print(fails(obj.getpoint, 0))\n");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "0.5 2");
    EXPECT_EQ(lines[1], "0.5 0.5");
    EXPECT_EQ(lines[2], "3");
    EXPECT_EQ(lines[3].rfind("userdata ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find("invalid data name"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("unsupported"), std::string::npos) << lines[4];
    EXPECT_NE(lines[5].find("not movement script."), std::string::npos) << lines[5];
}

// The n after a colon counts the items of that name across all the effects of that name, in list order.
TEST_P(ScriptQueryApiTest, EffectItemFormCountsAcrossEffectsOfTheName) {
    auto object = addObject(0, small(), L"標準描画",
                            {scriptFilter("print(obj.getvalue('単色化', '強さ'), obj.getvalue('単色化:1', '強さ'), "
                                          "obj.getvalue('単色化:2', '強さ'), "
                                          "obj.getvalue('単色化:-2147483648', '強さ'), 'end')\n"),
                             make(L"単色化"), make(L"単色化")});
    setNumber(*object, L"強さ", 25, 3);
    setNumber(*object, L"強さ", 40, 4);
    const Lines lines = printed();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "25 40 nil nil end");
}

// The aspect follows whichever of the two scales is the smaller; a section number counts from the midpoint
// before it (the first from the start, the last and any beyond from the end).
TEST_P(ScriptQueryApiTest, AspectAndTimesFromMidpoints) {
    const char* text =
        "print(obj.getvalue('aspect'), obj.getvalue('zoom'))\n"
        "print(obj.getvalue('time', 1, 0), obj.getvalue('time', 1, 1), obj.getvalue('time', 1, 2), "
        "obj.getvalue('time', 1, 3), obj.getvalue('time', 1, -1))\n";
    auto wide = addScript(text);
    wide->sections = {30, 60};
    setNumber(*wide, L"縦横比", -50);
    auto tall = addObject(1, small(), L"標準描画", {scriptFilter(text)});
    setNumber(*tall, L"縦横比", 50);
    const Lines lines = printed();
    // Layer 0 (the wide object) runs first; the tall one has no midpoints, so every section counts from the end.
    const Lines expected = {"-0.5 100", "1 2 3 4.3 4.3", "0.5 100", "1 4.3 4.3 4.3 4.3"};
    EXPECT_EQ(lines, expected);
}

// A script among a filter object's filters runs with the filter-object flag set; the same script on an
// ordinary object does not.
TEST_P(ScriptQueryApiTest, FilterIsTrueOnlyAmongAFilterObjectsFilters) {
    addObject(0, small());
    auto filterObject = scene().createEmptyObject(1, 0, 99);
    filterObject->effects = {make(L"フィルタオブジェクト"), scriptFilter("print('fo', obj.getinfo('filter'))\n")};
    addObject(2, small(), L"標準描画", {scriptFilter("print('plain', obj.getinfo('filter'))\n")});
    refreshLanes();
    const Lines lines = printed();
    EXPECT_EQ(lines, (Lines{"fo true", "plain false"}));
}

// The clock counts from the start counter the settings keep: a start set ten minutes back reads as ten
// minutes, not as the time since this library was loaded.
TEST_P(ScriptQueryApiTest, ClockCountsFromTheSettingsStartCounter) {
    ::Test::TempDir folder;
    ::Test::makeProgramFolder(folder.path());
    std::optional<System::Singleton<Setting::SettingService>> settings;
    settings.emplace();
    auto& system = System::Singleton<Setting::SettingService>::instance()->system;
    system.startCounter -= 600 * system.counterFrequency;
    const Lines lines = run("print(obj.getinfo('clock'))\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(std::stod(lines[0]), 600.0);
    EXPECT_LT(std::stod(lines[0]), 900.0);
}

// The time and section arguments move the effect-item form as they move a target: X runs straight from 0
// at frame 0 to 99 at frame 99, read 1 s after the start and 1 s before the end.
TEST_P(ScriptQueryApiTest, EffectItemFormReadsAMovingItemAtTheGivenTime) {
    auto object = addScript(
        "print(obj.getvalue('標準描画', 'X'), obj.getvalue('標準描画', 'X', 1), obj.getvalue('標準描画', 'X', -1, "
        "-1))\n"
        "print(obj.getvalue('x'), obj.getvalue('x', 1), obj.getvalue('x', -1, -1))\n");
    Effect::EffectItemNumber* x = nullptr;
    for (Effect::EffectItem* item : object->effects.at(1)->items)
        if (item->name == L"X") x = dynamic_cast<Effect::EffectItemNumber*>(item);
    ASSERT_NE(x, nullptr);
    x->setMovement(Effect::Movements::find(L"直線移動"), object->getObjectFrames());
    ASSERT_EQ(x->values().size(), 2u);
    x->setValue(0, 0);
    x->setValue(99, 1);
    const Lines lines = printed();
    EXPECT_EQ(lines, (Lines{"0 30 69", "0 30 69"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptQueryApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace

namespace {

class ScriptPointTest : public ScriptApiTest::ScriptRun {
protected:
    // The X of a new object's output, moved by a script movement of the text on the engine under test.
    Effect::EffectItemNumber* movedX(const std::string& text) {
        movement.source.text = text;
        movement.makeScriptParams(nullptr, GetParam().c_str());
        object = addObject(0, small());
        Effect::EffectItemNumber* x = nullptr;
        for (Effect::EffectItem* item : object->effects.at(1)->items)
            if (item->name == L"X") x = dynamic_cast<Effect::EffectItemNumber*>(item);
        if (x) x->setMovement(movement, object->getObjectFrames());
        return x;
    }

    void TearDown() override {
        object.reset();
        ScriptRun::TearDown();
    }

    Effect::ScriptMovement movement{L"Points"};
    std::shared_ptr<Edit::Object> object;
};

TEST_P(ScriptPointTest, AMovementScriptReadsItsPoints) {
    Effect::EffectItemNumber* x = movedX(
        "print(obj.getpoint(-3), obj.getpoint(99), obj.getpoint('num'), obj.getpoint('accelerate'))\n"
        "print(select('#', obj.getpoint(0, 0, 3)), select('#', obj.getpoint(0, 0, 0)), obj.getpoint('index'))\n"
        "print(pcall(obj.getpoint, 'nope'))\n"
        "print(pcall(obj.getpoint, 'param'))\n"
        "print(pcall(obj.getpoint, 0, 0, 100000))\n"
        "print(obj.getpoint('1'), obj.getpoint(' 0 ', '0', '2'))\n"
        "print(obj.getpoint(1e300), obj.getpoint(-math.huge), obj.getpoint(0/0), obj.getpoint(0, 1e300))\n"
        "print(obj.getpoint('time', 1e300), obj.getpoint('time', -1e300), obj.getpoint('time', 0/0))\n"
        "return 0\n");
    ASSERT_NE(x, nullptr);
    x->setValue(3, 0);
    x->setValue(8, 1);
    const Lines lines = printed(33);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "3 8 2 false");
    EXPECT_EQ(lines[1].rfind("3 0 ", 0), 0u) << lines[1];
    EXPECT_NEAR(std::stod(lines[1].substr(4)), 33.0 / 99.0, 1e-9);
    EXPECT_NE(lines[2].find("invalid get point target"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("no set param"), std::string::npos) << lines[3];
    // More results than the engine's stack can grow to are refused before anything is pushed.
    EXPECT_EQ(lines[4], "false stack overflow");
    // Indexes given as texts are indexes still; the second of the two is point 0 of the next member of X's
    // linked group (Y, 0).
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[5], "8 3 0");
    // Indexes far out of range are clamped like any other (an offset in the group held, not wrapped
    // undefined); point times beyond the points are the object's start and end.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[6], "8 3 3 0");
    EXPECT_EQ(lines[7], "3.3 0 0");
}

// Members of the linked group (X, Y, Z) are counted from the item's own place, wrapping either way.
TEST_P(ScriptPointTest, GroupMembersWrapAroundTheLinkedGroup) {
    Effect::EffectItemNumber* x = movedX(
        "if obj.getpoint('link') ~= 0 then return 0 end\n"
        "print(obj.getpoint(1, 1), obj.getpoint(1, 2), obj.getpoint(1, 3), obj.getpoint(1, -1, 4))\n"
        "return 0\n");
    ASSERT_NE(x, nullptr);
    const std::pair<const wchar_t*, double> ends[] = {{L"X", 9}, {L"Y", 10}, {L"Z", 11}};
    for (Effect::EffectItem* item : object->effects.at(1)->items)
        for (const auto& [name, value] : ends)
            if (item->name == name) dynamic_cast<Effect::EffectItemNumber&>(*item).setValue(value, 1);
    EXPECT_EQ(printed(), Lines{"10 11 9 11 9 10 11"});
}

// "timecontrol" takes the position of the time the value is asked for, also when that is not the frame
// being rendered: here frame 66 of the 99 frames, read while the context stands at frame 0.
TEST_P(ScriptPointTest, TimeControlReadsTheTimeTheValueIsAskedFor) {
    Effect::EffectItemNumber* x = movedX("return obj.getpoint('timecontrol', 'value') * 1000\n");
    ASSERT_NE(x, nullptr);
    const Effect::FrameContext atStart = Effect::FrameContext::at(object->getObjectFrames(), 0);
    EXPECT_NEAR(x->getValueAtFrame(atStart, 66), 66.0 / 99.0 * 1000, 1e-6);
    EXPECT_NEAR(x->getValue(atStart), 0.0, 1e-9);
}

// A movement run has no effect of its own: the queries that read the effect's items refuse it as an
// effect-only call, not as a missing name.
TEST_P(ScriptPointTest, EffectQueriesRefuseAMovementScript) {
    Effect::EffectItemNumber* x = movedX(std::string(kFailure) +
                                         "print(fails(obj.data, 'd'))\n"
                                         "print(fails(obj.getvalue, 0))\n"
                                         "return 0\n");
    ASSERT_NE(x, nullptr);
    const Lines lines = printed();
    // One run for each member of X's linked group (X, Y, Z).
    ASSERT_EQ(lines.size(), 6u);
    for (const std::string& line : lines) EXPECT_NE(line.find("not effect script."), std::string::npos) << line;
}

// The point keys on an object with one midpoint (three points), read at frame 45: 15 frames into the
// second section, which runs from frame 30 to the end (69 frames).
TEST_P(ScriptPointTest, PointTimesLinksAndDefaultValues) {
    Effect::EffectItemNumber* x = movedX(
        "if obj.getpoint('link') ~= 0 then return 0 end\n"
        "print(obj.getpoint('time', -4), obj.getpoint('time', 1), obj.getpoint('time', 2), "
        "obj.getpoint('time', 9), obj.getpoint('time'))\n"
        "print(obj.getpoint('link'))\n"
        "print(obj.getpoint('framerate'), obj.getpoint('num'), obj.getpoint('index'))\n"
        "print(obj.getpoint('default'), obj.getpoint('default', '瞬間移動'), obj.getpoint('default', 'ランダム移動'), "
        "obj.getpoint('default', 'none'))\n"
        "print(obj.getpoint('timecontrol', 'time'), obj.getpoint('timecontrol', 'index', 2), "
        "select('#', obj.getpoint('timecontrol')))\n"
        "return 0\n");
    ASSERT_NE(x, nullptr);
    object->sections = {30};
    x->setMovement(movement, object->getObjectFrames());
    ASSERT_EQ(x->values().size(), 3u);
    x->setValue(3, 0);
    x->setValue(8, 1);
    x->setValue(13, 2);
    const Lines lines = printed(45);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "0 1 3.3 3.3 1.5");
    EXPECT_EQ(lines[1], "0 3");
    const auto numbers = [](const std::string& line) {
        std::vector<double> out;
        std::istringstream in(line);
        for (double v; in >> v;) out.push_back(v);
        return out;
    };
    const std::vector<double> counts = numbers(lines[2]);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0], 30.0);
    EXPECT_EQ(counts[1], 3.0);
    EXPECT_NEAR(counts[2], 1 + 15.0 / 69, 1e-9);
    // Straight lines between the section's points, unless a movement of the name may stand in: the jump
    // to the section's first point may, the random one (with parameters the item lacks) may not.
    const double straight = 8 + 5 * 15.0 / 69;
    const std::vector<double> defaults = numbers(lines[3]);
    ASSERT_EQ(defaults.size(), 4u);
    EXPECT_NEAR(defaults[0], straight, 1e-9);
    EXPECT_EQ(defaults[1], 8.0);
    EXPECT_NEAR(defaults[2], straight, 1e-9);
    EXPECT_NEAR(defaults[3], straight, 1e-9);
    // Without a curve the ratio passes unchanged: 45 of 99 frames, and 2 of 3.3 seconds at frame 60.
    const std::vector<double> control = numbers(lines[4]);
    ASSERT_EQ(control.size(), 3u);
    EXPECT_NEAR(control[0], 45.0 / 99 * 3.3, 1e-9);
    EXPECT_NEAR(control[1], 1 + 30.0 / 69, 1e-6);
    EXPECT_EQ(control[2], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptPointTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
