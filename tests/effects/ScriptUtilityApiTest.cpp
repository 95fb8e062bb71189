// The global helpers of a script, run as a script filter on both engines: print's levels and table text
// (cycles and wide tables included), the random functions' values written down once and equal on both
// engines, the bit operations, rotation and the colour packing.

#include <sstream>

#include "ScriptApiFixture.h"
#include "effect/EffectItemNumber.h"
#include "effects/ScriptPlugin.h"
#include "render/RenderSection.h"
#include "script/ScriptUtilityApi.h"

namespace {

using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptUtilityApiTest : public ScriptRun {};

TEST_P(ScriptUtilityApiTest, PrintChoosesItsLevelAndWritesTables) {
    ::Test::LogCapture log;
    addScript(
        "print('@warn', 'x')\n"
        "print('@warn')\n"
        "print('@Warn', 'x')\n"
        "print('@info', 'i')\n"
        "print('@error', 'e')\n"
        "debug_print('@verbose', 'v')\n"
        "print('', 'x')\n"
        "print({1, 'a', true})\n"
        "print({k = 2})\n"
        "print({[2] = 5})\n"
        "print({1, {2, {3}}})\n"
        "print(5, nil)\n"
        "print(print, 'after', print)\n"
        "print('a\\255b')\n"
        "print()\n");
    renderFrame();
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& entry : log.entries())
        if (entry.place == "Api") got.emplace_back(entry.type, entry.message);
    // The space only goes between texts, so an empty first text adds none; a byte that is no UTF-8
    // becomes U+FFFD.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"WARN", "x"},       {"SCRIPT", "@warn"},    {"SCRIPT", "@Warn x"},     {"INFO", "i"},
        {"ERROR", "e"},      {"VERBOSE", "v"},       {"SCRIPT", "x"},           {"SCRIPT", "{1,\"a\",true}"},
        {"SCRIPT", "{k=2}"}, {"SCRIPT", "{2=5}"},    {"SCRIPT", "{1,{2,{3}}}"}, {"SCRIPT", "5 nil"},
        {"SCRIPT", "after"}, {"SCRIPT", "a\ufffdb"},
    };
    EXPECT_EQ(got, expected);
}

TEST_P(ScriptUtilityApiTest, PrintNestsTablesInFullAndEndsOnCyclesAndWideTables) {
    const Lines lines =
        run("local t = {}\nt[1] = t\nprint(t)\n"
            "local shared = {7}\nprint({shared, shared})\n"
            "local deep = {}\nlocal d = deep\nfor i = 1, 100 do d[1] = {}\nd = d[1]\nend\nprint(deep)\n"
            "local wide = {}\nfor i = 1, 5000 do wide[i] = i end\nprint(wide)\n"
            "local deeper = {}\nd = deeper\nfor i = 1, 100000 do d[1] = {}\nd = d[1]\nend\nprint(deeper)\n"
            "print('after')\n");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "{{...}}");
    EXPECT_EQ(lines[1], "{{7},{7}}");  // the same table twice side by side is no cycle
    // A hundred tables inside one another nest in full, as deep as a log line shows.
    EXPECT_EQ(lines[2], std::string(101, '{') + std::string(101, '}'));
    EXPECT_EQ(lines[3].rfind("{1,2,3,", 0), 0u);
    EXPECT_LE(lines[3].size(), 4096u + 3u);
    EXPECT_EQ(lines[3].substr(lines[3].size() - 3), "...");
    // Far deeper nesting, beyond what a log line can show, is cut short and the run goes on.
    EXPECT_EQ(lines[4].rfind(std::string(1000, '{'), 0), 0u);
    EXPECT_NE(lines[4].find("{...}"), std::string::npos);
    EXPECT_LE(lines[4].size(), 4096u + 3u);
    EXPECT_EQ(lines[5], "after");
}

TEST_P(ScriptUtilityApiTest, RandomValuesAreTheWrittenDownOnes) {
    // Values of the 64-bit hash, the same on both engines and every machine.
    const Lines lines =
        run("print(rand(1, 10), rand(10, 1), obj.rand(1, 10))\n"
            "print(rand(1, 10, -5))\n"
            "print(rand(0, 1000000, 7, 3))\n"
            "print(rand1(), rand1(-5, 2))\n"
            "print(rand(-2^63, 2^63))\n"
            "print(rand(3, 3))\n");
    const Lines expected = {"9 9 9", "1", "834653", "0.051851321011782 0.18274831702001", "7.5233316352288e+18", "3"};
    EXPECT_EQ(lines, expected);
}

TEST_P(ScriptUtilityApiTest, RandomSeedsFollowTheLayerAndFrame) {
    addObject(1, small(), L"標準描画", {scriptFilter("print(rand(0, 1000000), rand(0, 9, -5))\n")});
    // Layer 1 at frame 4: the seed 1913 and the frame 4; a negative seed replaces the object's.
    EXPECT_EQ(printed(4), Lines{"169255 2"});
}

// Each copy of a multi-object draws from its own index mixed into the layer's seed; a negative seed
// argument gives every copy the same value.
TEST_P(ScriptUtilityApiTest, RandomSeedsFollowTheMultiObjectIndex) {
    addObject(1, small(), L"標準描画",
              {scriptFilter("obj.multiobject(3, function() print(obj.index, rand1(), rand1(-5)) end)\n")});
    auto unit = [](std::uint32_t seed) {
        const std::uint64_t h = Plugin::ScriptUtilityApi::randomHash(static_cast<std::int32_t>(seed), 4);
        return static_cast<double>(h & 0xffffffffu) / 4294967296.0;
    };
    const Lines lines = printed(4);
    ASSERT_EQ(lines.size(), 3u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        std::istringstream in(lines[k]);
        double index = -1, own = -1, fixed = -1;
        in >> index >> own >> fixed;
        EXPECT_EQ(index, k);
        EXPECT_NEAR(own, unit((1u * 1913u) ^ (k * 757u)), 1e-13) << k;
        EXPECT_NEAR(fixed, unit(5), 1e-13) << k;
    }
}

// A movement run draws from the seed of the item it moves, mixed into the layer's, at the section's frame
// less its offset; a negative seed argument replaces them all.
TEST_P(ScriptUtilityApiTest, AMovementRunMixesTheMovedItemsSeed) {
    const std::shared_ptr<Plugin::ScriptPlugin> engine = Plugin::ScriptPlugin::find(GetParam().c_str());
    const Plugin::ScriptSourceRecord source{L"movement", {}, L"/s", {}, false};
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber item(items, L"X", 0, -10000, 10000, 1);
    Render::RenderSection section;
    section.setLayer(2);
    section.frame = 7;
    section.frameOffset = 3;
    auto value = [&](Effect::EffectItemNumber* moved, const char* chunk) {
        return engine->createMovementInstance(source, nullptr, moved, nullptr, &section)->executeMovement(chunk);
    };
    auto unit = [](std::uint32_t seed, std::int32_t frame) {
        const std::uint64_t h = Plugin::ScriptUtilityApi::randomHash(static_cast<std::int32_t>(seed), frame);
        return static_cast<double>(h & 0xffffffffu) / 4294967296.0;
    };
    const std::uint32_t layerSeed = 2u * 1913u;
    EXPECT_EQ(value(&item, "return rand1()"), unit(layerSeed ^ item.getRandomSeed(), 4));
    EXPECT_EQ(value(nullptr, "return rand1()"), unit(layerSeed, 4));
    EXPECT_EQ(value(&item, "return rand1(-5)"), unit(5, 4));
}

TEST_P(ScriptUtilityApiTest, BitOperationsRotationAndColours) {
    const Lines lines =
        run("print(SHIFT(1, 31), SHIFT(-8, -1), SHIFT(1, 32), SHIFT(3, 2))\n"
            "print(OR(-1, 0), AND(0xff0f, 0x0ff0), XOR(5, 3))\n"
            "print(RGB(300, -5, 128), RGB(0x102030))\n"
            "print(HSV(0xFF0000))\n"
            "print(HSV(120, 100, 100), HSV(0, 0, 50))\n"
            "print(RGB(0, 0, 0, 255, 255, 255))\n"
            "print(rotation(1, 0, 0, 1, -1, 0, 0, -1, 2, 90))\n"
            "print(rotation(1, 2) == nil)\n"
            "for _, c in ipairs({0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF}) do print(HSV(c)) end\n");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "-2147483648 -4 1 12");
    EXPECT_EQ(lines[1], "4294967295 3840 6");
    EXPECT_EQ(lines[2], std::to_string(0xFF0080) + " 16 32 48");
    EXPECT_EQ(lines[3], "0 100 100");
    EXPECT_EQ(lines[4], std::to_string(0x00FF00) + " " + std::to_string(0x808080));
    EXPECT_EQ(lines[5], "0");  // at the object's first frame the first colour
    // 90 degrees and a zoom of 2, in single precision: (1, 0) goes to (0, 2).
    std::vector<double> rotated;
    std::istringstream in(lines[6]);
    for (double v; in >> v;) rotated.push_back(v);
    const std::vector<double> expected = {0, 2, -2, 0, 0, -2, 2, 0};
    ASSERT_EQ(rotated.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(rotated[i], expected[i], 1e-6) << i;
    EXPECT_EQ(lines[7], "true");
    // The hues of the pure colours come out whole, as a script compares them.
    EXPECT_EQ(Lines(lines.begin() + 8, lines.end()),
              (Lines{"60 100 100", "120 100 100", "180 100 100", "240 100 100", "300 100 100"}));
}

TEST_P(ScriptUtilityApiTest, ColoursBlendOverTheObjectsTime) {
    // The object runs frames 0 to 99: frame 50 is halfway.
    EXPECT_EQ(run("print(RGB(0, 0, 0, 200, 100, 51), HSV(0, 100, 100, 120, 100, 50))\n", 50),
              Lines{std::to_string((100 << 16) | (50 << 8) | 26) + " " + std::to_string(0xBFBF00)});
}

TEST_P(ScriptUtilityApiTest, MissingArgumentsFailTheRunWithTheEnginesError) {
    const Lines lines = run("print(pcall(rand, 1))\nprint(pcall(OR, 'x', 1))\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("false"), std::string::npos);
    EXPECT_NE(lines[0].find("bad argument #2"), std::string::npos);
    EXPECT_NE(lines[1].find("bad argument #1"), std::string::npos);
}

// Colour components far out of range or NaN in the two-colour form: clamped to 0 … 255, NaN as 0.
TEST_P(ScriptUtilityApiTest, BlendedColoursFarOutOfRangeOrNaN) {
    EXPECT_EQ(run("print(RGB(0, 0, 0, 1e300, -1e300, 0/0), RGB(0/0, 0/0, 0/0, 1, 1, 1))\n", 50),
              Lines{std::to_string(0xff0000) + " 0"});
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptUtilityApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
