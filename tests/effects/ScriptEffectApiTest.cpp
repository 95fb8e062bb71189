// obj.effect and obj.multiobject of a script filter on both engines: a registry filter applied with its
// parameters by name, refused names logged, the rest of the chain applied at once, and copies drawn with
// the index and count a multi-object gives its function.

#include "ScriptApiFixture.h"
#include "effect/EffectBase.h"
#include "system/IniFile.h"

namespace {

using DrawTest::pixelOf;
using DrawTest::Px;
using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptEffectApiTest : public ScriptRun {};

void expectPixel(const Px& got, const Px& expected, const char* what) {
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 0.02) << what << " channel " << i;
}

TEST_P(ScriptEffectApiTest, ANamedFilterAppliesWithItsParameters) {
    const Lines lines =
        run("obj.effect('透明度', '透明度', 50)\n"
            "obj.effect('透明度', '透明度', 'half')\n"
            "obj.effect('画像ファイル')\n"
            "obj.effect('透明度', 'nothing', 1)\n"
            "obj.effect('no such effect')\n");
    // A value the item cannot read is refused as an unknown key is, and the run goes on.
    const Lines expected = {
        "invalid filter effect param. effect=透明度 param=透明度", "invalid filter effect. effect=画像ファイル",
        "invalid filter effect param. effect=透明度 param=nothing", "invalid filter effect. effect=no such effect"};
    EXPECT_EQ(lines, expected);
    // Half transparent red over the background.
    expectPixel(pixelOf(lastFrame, 31, 17),
                {0.5f + background[0] * 0.5f, background[1] * 0.5f, background[2] * 0.5f, 1}, "half alpha");
}

// A transparency a script gives past either end of the item clears the object or leaves it opaque: never
// a weight below zero that subtracts the object's colours from what it covers, nor one above one.
TEST_P(ScriptEffectApiTest, ATransparencyPastItsEndClearsTheObject) {
    EXPECT_EQ(run("obj.effect('透明度', '透明度', 150)\n"), Lines{});
    expectPixel(pixelOf(lastFrame, 31, 17), {background[0], background[1], background[2], 1}, "only the background");
}

TEST_P(ScriptEffectApiTest, ATransparencyBelowItsStartLeavesTheObjectOpaque) {
    EXPECT_EQ(run("obj.effect('透明度', '透明度', -50)\n"), Lines{});
    expectPixel(pixelOf(lastFrame, 31, 17), {1, 0, 0, 1}, "the object as it is");
}

TEST_P(ScriptEffectApiTest, MultiObjectCallsItsFunctionPerCopy) {
    const Lines lines =
        run("obj.multiobject(3, function() print(obj.index, obj.num) obj.ox = obj.index * 6 - 6 end)\n"
            "print(obj.index, obj.num)\n"
            "print(pcall(obj.multiobject, 2, function() error('inside') end))\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "0 3");
    EXPECT_EQ(lines[1], "1 3");
    EXPECT_EQ(lines[2], "2 3");
    EXPECT_EQ(lines[3], "0 1");
    EXPECT_NE(lines[4].find("inside"), std::string::npos) << lines[4];
    // Copies at ox −6, 0 and 6, and the object is not drawn again after the run.
    expectPixel(pixelOf(lastFrame, 25, 17), {1, 0, 0, 1}, "first copy");
    expectPixel(pixelOf(lastFrame, 31, 17), {1, 0, 0, 1}, "second copy");
    expectPixel(pixelOf(lastFrame, 37, 17), {1, 0, 0, 1}, "third copy");
    expectPixel(pixelOf(lastFrame, 43, 17), background, "no fourth");
}

TEST_P(ScriptEffectApiTest, TheRestOfTheChainAppliesAtOnce) {
    auto alpha = make(L"反転");
    for (Effect::EffectItem* item : alpha->items)
        if (item->name == L"透明度反転") item->fromString("1");
    addObject(0, small(), L"標準描画",
              {scriptFilter("obj.effect()\nprint(obj.getpixel(0, 0))\nobj.setoption('draw_state', true)\n"), alpha});
    const Lines lines = printed();
    // The following filter inverted the opaque image's alpha before the script read it.
    EXPECT_EQ(lines, Lines{"0 0"});
}

// A key only the predecessor's names know reaches the item the "OldScript." table of the effect maps it to;
// the placement the script set before the call stays.
TEST_P(ScriptEffectApiTest, APredecessorKeySetsTheMappedItem) {
    System::IniFile conf;
    conf.loadMemory("[OldScript.透明度]\r\nalpha=透明度\r\n");
    System::IniFile* const saved = Effect::effectSettingsDocument();
    Effect::setEffectSettingsDocument(&conf);
    const Lines lines = run("obj.ox = 6\nobj.effect('透明度', 'alpha', 50)\nprint(obj.ox)\nobj.ox = 0\n");
    Effect::setEffectSettingsDocument(saved);
    EXPECT_EQ(lines, Lines{"6"});
    expectPixel(pixelOf(lastFrame, 31, 17),
                {0.5f + background[0] * 0.5f, background[1] * 0.5f, background[2] * 0.5f, 1}, "half alpha");
}

// Copies of a copy: the inner call sees the outer index and count multiplied, and gives them back after;
// a count is cut toward zero, and one below 1 draws nothing yet leaves the object drawn.
TEST_P(ScriptEffectApiTest, MultiObjectNestsAndCutsItsCount) {
    const Lines lines =
        run("obj.multiobject(2, function()\n"
            "  if obj.index == 1 then\n"
            "    obj.multiobject(3, function() print(obj.index, obj.num) end)\n"
            "    print(obj.index, obj.num)\n"
            "  end\n"
            "end)\n"
            "local n = 0\n"
            "obj.multiobject(2.9, function() n = n + 1 end)\n"
            "obj.multiobject(-2.9, function() n = n + 10 end)\n"
            "print(n, obj.index, obj.num)\n");
    EXPECT_EQ(lines, (Lines{"3 6", "4 6", "5 6", "1 2", "2 0 1"}));
}

// The function's error leaves the call as the function raised it: a table stays a table and a message
// gets no second position; index and count are given back all the same.
TEST_P(ScriptEffectApiTest, AnErrorOfTheCopiesFunctionReachesTheScriptUnchanged) {
    const Lines lines =
        run("local ok, e = pcall(obj.multiobject, 2, function() error({code = 7}) end)\n"
            "print(ok, type(e), type(e) == 'table' and e.code)\n"
            "print(pcall(obj.multiobject, 3, function() error('inside', 0) end))\n"
            "print(pcall(obj.multiobject, 1, function() error('where') end))\n"
            "print(obj.index, obj.num)\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "false table 7");
    EXPECT_EQ(lines[1], "false inside");
    // One position, that of the error call in the script.
    const std::string& where = lines[2];
    EXPECT_EQ(where.find("]:"), where.rfind("]:")) << where;
    EXPECT_EQ(where.substr(where.size() - 7), ": where") << where;
    EXPECT_EQ(lines[3], "0 1");
}

// Index and count are 32-bit numbers: copies of copies beyond that range wrap instead of overflowing,
// and the outer values come back.
TEST_P(ScriptEffectApiTest, CopiesBeyondTheIndexRangeWrap) {
    const Lines lines =
        run("local calls = 0\n"
            "obj.multiobject(2, function()\n"
            "  print(pcall(obj.multiobject, 2147483647, function()\n"
            "    calls = calls + 1\n"
            "    error(string.format('%d %d', obj.index, obj.num), 0)\n"
            "  end))\n"
            "end)\n"
            "print(calls, obj.index, obj.num)\n");
    // The inner count of the second copy: 2 × 2147483647, a 32-bit number past its range (−2 as signed),
    // and its first index 2147483647.
    EXPECT_EQ(lines, (Lines{"false 0 -2", "false 2147483647 -2", "2 0 1"}));
}

TEST_P(ScriptEffectApiTest, NothingCopiedLeavesTheObjectUndrawn) {
    EXPECT_EQ(run("obj.multiobject(0, function() print('called') end)\n"), Lines{});
    expectPixel(pixelOf(lastFrame, 31, 17), background, "not drawn after the run");
}

// In a filter object the rest of the chain is the filter object's own to run: obj.effect() leaves the
// frame image as it is.
TEST_P(ScriptEffectApiTest, TheRestOfTheChainIsNotAppliedInAFilterObject) {
    auto alpha = make(L"反転");
    for (Effect::EffectItem* item : alpha->items)
        if (item->name == L"透明度反転") item->fromString("1");
    addObject(0, small());
    auto control = scene().createEmptyObject(1, 0, 99);
    control->effects = {make(L"フィルタオブジェクト"),
                        scriptFilter("obj.effect()\nprint(select(2, obj.getpixel(31, 17)))\n"), alpha};
    refreshLanes();
    EXPECT_EQ(printed(), Lines{"1"});
}

// A script after オブジェクト分割 or 画像ループ's separate copies runs once a piece or copy, seeing each one's
// own image with its index (pieces in row order: 5 × 3 cuts into 2 then 3 across, 1 then 2 down) and the
// count of them.
TEST_P(ScriptEffectApiTest, SplittingFiltersGiveEachPieceItsIndexAndCount) {
    const std::string report = "print(obj.index, obj.num, obj.w, obj.h)\n";
    auto divided = addObject(0, DrawTest::uniform(5, 3, {1, 0, 0, 1}), L"標準描画",
                             {make(L"オブジェクト分割"), scriptFilter(report)});
    setNumber(*divided, L"横分割数", 2, 2);
    setNumber(*divided, L"縦分割数", 2, 2);
    EXPECT_EQ(printed(), (Lines{"0 4 2 1", "1 4 3 1", "2 4 2 2", "3 4 3 2"}));
    scene().clear();
    auto loop = make(L"画像ループ");
    auto looped = addObject(0, DrawTest::uniform(4, 2, {1, 0, 0, 1}), L"標準描画", {loop, scriptFilter(report)});
    setNumber(*looped, L"横回数", 3, 2);
    for (Effect::EffectItem* item : loop->items)
        if (item->name == L"個別オブジェクト") item->fromString("1");
    EXPECT_EQ(printed(), (Lines{"0 3 4 2", "1 3 4 2", "2 3 4 2"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptEffectApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
