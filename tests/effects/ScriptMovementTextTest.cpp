// The text of a number item whose movement is a track-bar script with parameters and a time curve: what a
// project file holds must read back to the same movement, parameters and curve.
#include <gtest/gtest.h>

#include <optional>

#include "ScriptRegistryFixture.h"
#include "app/ScriptHooks.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementDefine.h"
#include "effect/RegistryFixture.h"
#include "script/ScriptService.h"
#include "system/Singleton.h"

namespace {

using Effect::EffectItemNumber;

class ScriptMovementText : public RegistryTest::ScriptRegistryFixture {
protected:
    void SetUp() override {
        ScriptRegistryFixture::SetUp();
        startScripts();
        dir.write("script.tra2", "@揺れ\n--param:強さ,50\n--timecontrol\nreturn 0\n");
        build();
    }
};

TEST_F(ScriptMovementText, ACurveSurvivesSavingWhateverTheParametersHold) {
    const Effect::MovementBase& mode = *registry->findMovement(L"揺れ").movement;
    ASSERT_EQ(mode.defaultParams, std::vector<double>{50});
    ASSERT_TRUE(mode.timeControl);
    const std::vector<double> curve = {0.25, 0.1, 0.25, 0.1};

    struct Case {
        const char* label;
        std::string text;             // as a project file holds it
        std::vector<double> params;   // what the item holds after the text and a curve from the time window
        std::vector<double> written;  // the parameters the saved text holds
    };
    const Case cases[] = {
        {"parameters of the mode's count", "0,100,揺れ,0|20", {20}, {20}},
        // A text written before the script had its parameter, or by hand: the mode's default is in force.
        {"no parameters in the text", "0,100,揺れ,0", {}, {50}},
    };
    for (const Case& c : cases) {
        std::vector<Effect::EffectItem*> items;
        EffectItemNumber item(items, L"X", 0, -1000, 1000, 1);
        item.fromString(c.text);
        EXPECT_EQ(item.params, c.params) << c.label;
        item.timeCurve = curve;  // as the time-control window sets it

        std::vector<Effect::EffectItem*> others;
        EffectItemNumber loaded(others, L"X", 0, -1000, 1000, 1);
        loaded.fromString(item.toString());
        EXPECT_EQ(loaded.movement(), &mode) << c.label;
        EXPECT_EQ(loaded.timeCurve, curve) << c.label << ": " << item.toString();
        EXPECT_EQ(loaded.params, c.written) << c.label;
        EXPECT_EQ(loaded.values(), (std::vector<std::int32_t>{0, 100})) << c.label;
    }
}

TEST_F(ScriptMovementText, ACurveOfAModeWithoutParametersIsNotTakenForThem) {
    // Parameters left from an earlier mode (a movement set without its defaults) stay out of the text of a
    // time-controlled mode without parameters, so the curve behind them is read back as the curve.
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, L"X", 0, -1000, 1000, 1);
    const Effect::ObjectFrames frames{0, 100, {}};
    item.chooseMovement(*registry->findMovement(L"ランダム移動").movement, frames);
    item.setMovement(*registry->findMovement(L"直線移動(時間制御)").movement, frames);
    ASSERT_EQ(item.params, std::vector<double>{15});
    item.timeCurve = {0.25, 0.1, 0.25, 0.1};

    std::vector<Effect::EffectItem*> others;
    EffectItemNumber loaded(others, L"X", 0, -1000, 1000, 1);
    loaded.fromString(item.toString());
    EXPECT_EQ(loaded.timeCurve, item.timeCurve) << item.toString();
}

}  // namespace
