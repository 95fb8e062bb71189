// The installed program at start-up with the shipped preset curves and the user's own preset files: every
// curve is registered under its key and logged, and a user file that cannot be taken whole shows its error
// box (a key the shipped file holds already, a value that is no number) while the other curves load.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "effect/EffectService.h"
#include "effect/MovementParamsManager.h"

namespace {

using namespace AppTest;

TEST_F(ProgramLifecycleTest, UserPresetCurvesRegisterBesideTheShippedOnesAndTheirFailuresAreShown) {
    std::filesystem::copy_file(::Test::appFolder() / "preset.params", dir.path() / "preset.params");
    dir.write("data/Default/slow.params", "params=0.25,0,0.75,1\r\n");
    dir.write("data/Default/set.params", "a=1,2\r\nb=3\r\n");
    // Copied by hand from the shipped file: its one curve takes the file's name, which a shipped curve has.
    dir.write("data/Default/加速.params", "params=0,0,1,1\r\n");
    dir.write("data/Default/bad.params", "first=1\r\nsecond=2,x\r\nthird=3\r\n");

    std::vector<std::wstring> boxes;
    std::vector<std::wstring> keys;
    std::vector<double> slow, shippedAccel;
    std::vector<std::string> lines;
    Probe::begin = [&] {
        for (const auto& box : Platform::Ui::Testing::takeMessageBoxes()) boxes.push_back(box.request.text);
        lines = loggedLines();
        Effect::EffectService* registry = Effect::EffectService::instance();
        ASSERT_NE(registry, nullptr);
        for (const Effect::MovementParamsDefine* define : registry->movementParams.getParamsList())
            keys.push_back(define->name);
        const auto& presets = registry->movementParams.presets;
        if (presets.count(L"slow")) slow = presets.at(L"slow").values;
        if (presets.count(L"加速")) shippedAccel = presets.at(L"加速").values;
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);

    const auto has = [&keys](const std::wstring& key) { return std::count(keys.begin(), keys.end(), key) == 1; };
    EXPECT_TRUE(has(L"slow"));
    EXPECT_TRUE(has(L"a@set"));
    EXPECT_TRUE(has(L"b@set"));
    EXPECT_TRUE(has(L"first@bad")) << "the curves before the bad value stay";
    EXPECT_FALSE(has(L"second@bad"));
    EXPECT_FALSE(has(L"third@bad")) << "the rest of the file is skipped";
    EXPECT_EQ(slow, (std::vector<double>{0.25, 0, 0.75, 1}));
    EXPECT_EQ(shippedAccel, (std::vector<double>{0.5, 0, 0.25, 0.25})) << "the shipped curve keeps its key";
    ASSERT_FALSE(keys.empty());
    EXPECT_NE(keys.front(), L"slow") << "the shipped curves come first";

    const auto shown = [&boxes](const std::wstring& start, const std::wstring& end) {
        return std::count_if(boxes.begin(), boxes.end(),
                             [&](const std::wstring& text) { return text.starts_with(start) && text.ends_with(end); });
    };
    EXPECT_EQ(shown(L"Failed to register movement params. [加速]\n\nDuplicate params with the same key exist.", L""),
              1);
    EXPECT_EQ(shown(L"Failed to register movement params. [", L"bad.params]\n\ninvalid stod argument"), 1);
    EXPECT_EQ(shown(L"Failed to register movement params.", L""), 2);

    const auto logged = [&lines](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("[INFO] [Effect::MovementParamsManager::registerMovementParams] " + text) !=
                   std::string::npos;
        });
    };
    EXPECT_EQ(logged("register movement params [slow]"), 1);
    EXPECT_EQ(logged("register movement params [a@set]"), 1);
    EXPECT_EQ(logged("register movement params [加速]"), 1) << "the shipped one only";
}

}  // namespace
