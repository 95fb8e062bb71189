// The movement modes as the program registers them, on the items of a real 標準描画 and 拡大率: points,
// mode and flags given as the item text a project file holds, values read at object frames. Expected
// numbers come from a separate reference of the formulas (double arithmetic, written apart from the code),
// for cases the mode tables leave out: linked X/Y/Z groups, sections of different lengths, eased
// time-controlled paths and the random seed of another item, layer, object and interval.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DeclarationTable.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/FrameContext.h"
#include "effect/Movements.h"

namespace {

using Effect::EffectItemNumber;

EffectItemNumber& numberItem(Effect::EffectBase& effect, const std::wstring& name) {
    for (Effect::EffectItem* item : effect.items) {
        if (item->name == name) {
            if (auto* number = dynamic_cast<EffectItemNumber*>(item)) return *number;
        }
    }
    throw std::runtime_error("no number item");
}

class MovementFormula : public ::testing::Test {
protected:
    void SetUp() override {
        output = registry.service().createEffect(L"標準描画");
        ASSERT_TRUE(output);
    }
    EffectItemNumber& item(const wchar_t* name) { return numberItem(*output, name); }
    // X, Y and Z of the output's linked position group, from their texts.
    void position(const std::string& x, const std::string& y, const std::string& z) {
        item(L"X").fromString(x);
        item(L"Y").fromString(y);
        item(L"Z").fromString(z);
    }

    DeclarationTest::TestRegistry registry;
    std::shared_ptr<Effect::EffectBase> output;
};

struct Probe {
    const wchar_t* item;
    double frame;  // frames since the object's first frame
    double expected;
};

TEST_F(MovementFormula, TheInstalledModesAreTheOnesItemsFind) {
    // Text names a mode through the registry; the items hold the registered object, not a private copy.
    item(L"X").fromString("0.00,1.00,補間移動,3");
    EXPECT_EQ(item(L"X").movement(), registry.service().findMovement(L"補間移動").movement.get());
}

TEST_F(MovementFormula, CurveThroughSpaceWithUnevenSections) {
    // Object 0..60 with a midpoint at 20: sections of 20 and 40 frames. Points X (0, 100, 50), Y (0, 0, 80),
    // Z (0, 30, 0), first with free ends, then with both flags (every member alike, so all are partners).
    const std::vector<std::int32_t> midpoints = {20};
    const Effect::ObjectFrames object{0, 60, midpoints};
    const struct {
        std::string flags;
        Probe probe;
    } cases[] = {
        {"0", {L"X", 10, 64.1292296258542}},  {"0", {L"X", 35, 89.18320595169664}},
        {"0", {L"Y", 35, 31.08785311638596}}, {"0", {L"X", 20, 100}},
        {"3", {L"X", 10, 53.89296577608589}}, {"3", {L"X", 60, 50}},
    };
    for (const auto& c : cases) {
        position("0.00,100.00,50.00,補間移動," + c.flags, "0.00,0.00,80.00,補間移動," + c.flags,
                 "0.00,30.00,0.00,補間移動," + c.flags);
        const Effect::FrameContext context = Effect::FrameContext::at(object, c.probe.frame, 0, 0);
        EXPECT_NEAR(item(c.probe.item).getValue(context), c.probe.expected, 1e-6)
            << "flags " << c.flags << " frame " << c.probe.frame;
    }
}

TEST_F(MovementFormula, TimeControlledPathsInSpace) {
    // Evenly along the X/Y path; the midpoints' frames play no part, only the position in the object.
    const std::vector<std::int32_t> midpoints = {70};
    const Effect::ObjectFrames object{0, 100, midpoints};
    const auto valueAt = [&](const wchar_t* name, double frame) {
        return item(name).getValue(Effect::FrameContext::at(object, frame, 0, 0));
    };
    // Lengths 50 and 30, doubled by the flags to 100 and 60: section 0 eases in, section 1 (the last of
    // the object's two sections) eases out.
    position("0.00,30.00,30.00,直線移動(時間制御),3", "0.00,40.00,0.00,直線移動(時間制御),3",
             "0.00,0.00,0.00,直線移動(時間制御),3");
    EXPECT_NEAR(valueAt(L"X", 25), 7.745625, 1e-9);
    EXPECT_NEAR(valueAt(L"X", 50), 25.515, 1e-9);
    EXPECT_NEAR(valueAt(L"Y", 25), 10.3275, 1e-9);
    EXPECT_NEAR(valueAt(L"Y", 50), 34.02, 1e-9);
    EXPECT_NEAR(valueAt(L"Y", 100), 0, 1e-9);

    position("0.00,30.00,30.00,-10.00,補間移動(時間制御),0", "0.00,40.00,0.00,5.00,補間移動(時間制御),0",
             "0.00,0.00,0.00,0.00,補間移動(時間制御),0");
    EXPECT_NEAR(valueAt(L"X", 20), 16.89971955987364, 1e-9);
    EXPECT_NEAR(valueAt(L"X", 50), 33.63612838023717, 1e-9);
    EXPECT_NEAR(valueAt(L"X", 90), 4.082278896560263, 1e-9);
    EXPECT_NEAR(valueAt(L"Y", 50), 28.836067993503057, 1e-9);
    EXPECT_NEAR(valueAt(L"X", 100), -10, 1e-9);
}

TEST_F(MovementFormula, TimeControlledPathsOfManyPoints) {
    // Forty points, more than an item keeps its lengths for on the stack: the lengths are computed on demand.
    std::string points;
    for (int i = 0; i < 40; ++i) points += std::to_string((i * i) % 17) + ".000,";
    EffectItemNumber& zoom = item(L"拡大率");
    const std::vector<std::int32_t> none;
    const Effect::ObjectFrames object{0, 100, none};
    const struct {
        const char* mode;
        double frame;
        double expected;
    } cases[] = {
        {"直線移動(時間制御)", 37, 14.519999999999996},
        {"直線移動(時間制御)", 81, 14.759999999999991},
        {"補間移動(時間制御)", 37, 15.474896869835614},
        {"補間移動(時間制御)", 81, 15.624453049749373},
    };
    for (const auto& c : cases) {
        zoom.fromString(points + c.mode + ",0");
        ASSERT_EQ(zoom.values().size(), 40u);
        EXPECT_NEAR(zoom.getValue(Effect::FrameContext::at(object, c.frame, 0, 0)), c.expected, 1e-9)
            << c.mode << " " << c.frame;
    }
}

TEST_F(MovementFormula, RandomTargetsOfAnotherItemLayerObjectAndInterval) {
    // 拡大率: scale 1000, range 0..10000 (stored 0..10000000); targets between 20 and 200, an interval of
    // 4.5 that counts as 4; the object starts at frame 40, layer 7, individual object 3.
    EffectItemNumber& zoom = item(L"拡大率");
    zoom.fromString("20.000,200.000,ランダム移動,4|4.5");
    const std::vector<std::int32_t> none;
    const Effect::ObjectFrames object{40, 140, none};
    const struct {
        double frame;
        double expected;
    } cases[] = {{0, 156.26378178596497}, {9, 170.78858095364694}, {10.5, 191.2247079905385}};
    for (const auto& c : cases) {
        EXPECT_NEAR(zoom.getValue(Effect::FrameContext::at(object, 40 + c.frame, 7, 3)), c.expected, 1e-9) << c.frame;
    }
}

}  // namespace
