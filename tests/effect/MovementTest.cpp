// The movement modes as pure functions: item points, flags, parameters and curve, a section time and
// the object, and the expected value. Expected values are worked out by hand from the formulas, or by an
// independent reference of them where the arithmetic is long (random targets, curve solving).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/LinearMovements.h"
#include "effect/Movements.h"
#include "effect/RandomMove.h"

namespace {

using Effect::EffectItemNumber;
using EffectTest::mode;
using EffectTest::TestObject;

constexpr std::uint32_t kAcc = EffectItemNumber::kAccelerate;
constexpr std::uint32_t kDec = EffectItemNumber::kDecelerate;
// With both flags set, a linear rise follows 3w² - 2w³ over a single section. The curve modes read
// the same pair as flat ends, so the tangent at the first and last point is 0.
constexpr std::uint32_t kBoth = kAcc | kDec;

// One case of the tables. Rows are filled by position, so a new field belongs at the end with a
// default, or the existing rows shift. The object defaults to frames 0 to 100 without midpoints;
// only modes that look at neighbouring sections need another one. The tolerance is widened only
// where the expected value comes from solving a time curve.
struct Row {
    const char* label;
    const wchar_t* mode;
    std::vector<double> points;
    std::uint32_t flags;
    Render::SectionTime time;  // index, count, time, length, position
    double expected;
    std::vector<double> params = {};
    std::vector<double> curve = {};
    TestObject object = {0, 100, {}};
    double tolerance = 1e-9;
};

// Calls the mode directly with the row's own section time, so a row can hold combinations no real
// object would give, such as index -1 or a position that does not match time / length. The result
// is the plain formula value: expected numbers such as 1.6963636875 are finer than the item's step
// of 0.001.
double evaluate(const Row& row, const wchar_t* itemName = L"X") {
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, itemName, 0.0, -100000.0, 100000.0, 0.001);
    EffectTest::setPoints(item, mode(row.mode), row.points, row.flags);
    item.params = row.params;
    item.timeCurve = row.curve;
    // The frame passed here has no influence on the expected values, since the section time comes
    // from the row. The context only supplies the object, whose midpoints the curve mode needs.
    Effect::FrameContext context = row.object.at(0.0);
    return mode(row.mode).getValue(item, row.time, context);
}

void runTable(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        // EXPECT_NEAR does not stop the loop, so one run reports each failing row. The label is
        // the only thing that tells the rows apart in the output.
        EXPECT_NEAR(evaluate(row), row.expected, row.tolerance) << row.label;
    }
}

// Modes whose value needs no path. With points {10, 2} the speed mode gives 10 + 2·10 = 30 after
// 10 frames. With the single point {10} that number is both start and speed, so frame 3 gives 10 +
// 10·3 = 40. The jump mode reads just the section index, which is why its last point is not
// reached even at position 1.0.
TEST(MovementTable, FirstPointModes) {
    runTable({
        {"移動無し is its one point", L"移動無し", {5}, 0, {0, 1, 37, 100, 0.37}, 5},
        {"再生範囲 is its first point", L"再生範囲", {3, 9}, 0, {0, 1, 50, 100, 0.5}, 3},
        {"瞬間移動 holds the first section's point", L"瞬間移動", {0, 5, 9}, 0, {0, 2, 9, 10, 0.09}, 0},
        {"瞬間移動 jumps at the midpoint", L"瞬間移動", {0, 5, 9}, 0, {1, 2, 0, 90, 0.1}, 5},
        {"瞬間移動 never shows the end point", L"瞬間移動", {0, 5, 9}, 0, {1, 2, 90, 90, 1.0}, 5},
        {"移動量指定 starts at the first point", L"移動量指定", {10, 2}, 0, {0, 1, 0, 100, 0}, 10},
        {"移動量指定 adds speed times frames", L"移動量指定", {10, 2}, 0, {0, 1, 10, 100, 0.1}, 30},
        {"移動量指定 with one point uses it as speed", L"移動量指定", {10}, 0, {0, 1, 3, 100, 0.03}, 40},
    });
}

// The weight is time / length inside the section; the whole-object position is ignored, as the
// section end row with 0.33 shows. Both flags on one section give 3w² - 2w³, at a quarter 0.15625.
// Accelerate alone gives 1.5w² - 0.5w³, at the middle 0.3125, so 3.125 on a step of 10. Decelerate
// alone gives 1.5w - 0.5w³, at the middle 0.6875, so 20 + 6.875 = 26.875.
TEST(MovementTable, LinearMove) {
    runTable({
        {"section start is its first point", L"直線移動", {0, 10, 30}, 0, {0, 2, 0, 10, 0}, 0},
        {"section end is the next point", L"直線移動", {0, 10, 30}, 0, {0, 2, 10, 10, 0.33}, 10},
        {"straight through the second section", L"直線移動", {0, 10, 30}, 0, {1, 2, 5, 20, 0.5}, 15},
        {"both flags, one section, middle", L"直線移動", {0, 100}, kBoth, {0, 1, 50, 100, 0.5}, 50},
        {"both flags, one section, quarter", L"直線移動", {0, 100}, kBoth, {0, 1, 25, 100, 0.25}, 15.625},
        {"accelerate eases only the first section", L"直線移動", {0, 10, 20, 30}, kAcc, {0, 3, 5, 10, 0}, 3.125},
        {"accelerate leaves a middle section straight", L"直線移動", {0, 10, 20, 30}, kAcc, {1, 3, 5, 10, 0}, 15},
        {"decelerate leaves a middle section straight", L"直線移動", {0, 10, 20, 30}, kDec, {1, 3, 5, 10, 0}, 15},
        {"decelerate eases the last section", L"直線移動", {0, 10, 20, 30}, kDec, {2, 3, 5, 10, 0}, 26.875},
        {"a negative section index stays at the first point", L"直線移動", {7, 10}, 0, {-1, 1, 5, 10, 0}, 7},
    });
}

TEST(MovementTable, LinearMoveDecelerateStartsFaster) {
    // The eased last section leaves its first point at 1.5 times the straight-line speed.
    const double h = 1e-6;
    // The time is h · 10 in a section of length 10, so h is the weight itself and the difference
    // below is a slope per whole section.
    const Row row{"", L"直線移動", {0, 10, 20, 30}, kDec, {2, 3, h * 10, 10, 0}, 0};
    // The last section starts at 20 and rises by 10. Near w = 0 the curve 1.5w - 0.5w³ is almost
    // 1.5w, so the quotient comes out at 15. A straight section would give 10.
    const double slope = (evaluate(row) - 20.0) / h;
    EXPECT_NEAR(slope, 1.5 * 10.0, 1e-3);
}

// The sign follows from the highest power of the weight. Both flags end in -2w³ and accelerate in
// -0.5w³, so a rise turns down to minus infinity at +inf and a fall turns up. With equal points
// the formula would multiply 0 by infinity, which is NaN, so that case has to return the point
// itself.
TEST(MovementTable, LinearModesRunOutToTheirLimitAtAnInfiniteTime) {
    // A script may ask for a time far beyond the object. The line or eased curve then runs out to the
    // limit its formula has (the value a huge finite time shows the way to), and a section between equal
    // values or no speed keeps its value.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        const wchar_t* mode;
        std::vector<double> points;
        std::uint32_t flags;
        double time;
        double expected;
    };
    const std::vector<Case> cases = {
        {"both flags turn the rise over past its flat end", L"直線移動", {0, 100}, kBoth, inf, -inf},
        {"both flags, long before the start", L"直線移動", {0, 100}, kBoth, -inf, inf},
        {"accelerate", L"直線移動", {0, 100}, kAcc, inf, -inf},
        {"decelerate on a fall", L"直線移動", {100, 0}, kDec, inf, inf},
        {"equal eased points", L"直線移動", {7, 7}, kBoth, inf, 7},
        {"equal points on a line", L"直線移動", {7, 7}, 0, -inf, 7},
        {"a straight rise", L"直線移動", {0, 100}, 0, inf, inf},
        {"time-controlled with both flags", L"直線移動(時間制御)", {0, 100}, kBoth, inf, -inf},
        {"time-controlled equal points", L"直線移動(時間制御)", {7, 7, 7}, kBoth, inf, 7},
        {"no speed", L"移動量指定", {10, 0}, 0, inf, 10},
        {"a falling speed", L"移動量指定", {10, -1}, 0, inf, -inf},
        {"time-controlled curve", L"補間移動(時間制御)", {0, 10, 30}, 0, inf, -inf},
        {"time-controlled curve, before the start", L"補間移動(時間制御)", {0, 10, 30}, 0, -inf, inf},
        {"time-controlled curve of equal points", L"補間移動(時間制御)", {7, 7, 7}, 0, inf, 7},
        {"curve", L"補間移動", {0, 10, 30}, 0, inf, -inf},
        {"curve, before the start", L"補間移動", {0, 10, 30}, 0, -inf, inf},
        {"curve of equal points", L"補間移動", {7, 7, 7}, 0, inf, 7},
    };
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, L"X", 0, -100000, 100000, 0.001);
    const Effect::FrameContext context = TestObject{0, 100, {}}.at(0);
    for (const Case& c : cases) {
        // The item is shared by all cases, so points, mode and flags are set again before each
        // one.
        EffectTest::setPoints(item, mode(c.mode), c.points, c.flags);
        const double value = item.getValueAtTime(context, c.time);
        // Compared exactly, because the difference of two equal infinities is NaN and no tolerance
        // could be applied to it.
        EXPECT_EQ(value, c.expected) << c.label;
        if (std::isinf(c.expected)) {
            // copysign carries the direction of the infinite time over to 1e12, so a case before
            // the start is compared with a large negative time. Only the signs have to agree: the
            // infinite result must be where the finite curve is already heading.
            const double huge = item.getValueAtTime(context, std::copysign(1e12, c.time));
            EXPECT_EQ(std::signbit(huge), std::signbit(value)) << c.label << " at a huge finite time: " << huge;
        }
    }
}

// The curve is a cubic in a bent weight w, not in time directly. With kIn = kOut = 0.375 a quarter
// of the section becomes w = 3·0.375·0.25·0.5625 + 3·0.625·0.0625·0.75 + 0.015625 = 0.26171875.
// Flat ends then give 10(3w² - 2w³) = 1.69636, while free ends leave the first point sooner and
// give 2.43302. At the middle the symmetry keeps w at 0.5.
TEST(MovementTable, InterpolationMove) {
    const TestObject whole{0, 20, {}};
    // Frames 0 to 30 with a midpoint at 10, so section 0 lasts 10 frames and section 1 lasts 20.
    // The neighbour's length and distance both enter the shape of section 0.
    const TestObject split{0, 30, {10}};
    runTable({
        {"passes through the section start", L"補間移動", {0, 10}, kBoth, {0, 1, 0, 20, 0}, 0, {}, {}, whole},
        {"passes through the section end", L"補間移動", {0, 10}, kBoth, {0, 1, 20, 20, 1}, 10, {}, {}, whole},
        {"flat ends, middle", L"補間移動", {0, 10}, kBoth, {0, 1, 10, 20, 0.5}, 5, {}, {}, whole},
        {"flat ends, quarter: 10(3w^2 - 2w^3)",
         L"補間移動",
         {0, 10},
         kBoth,
         {0, 1, 5, 20, 0.25},
         1.6963636875152588,
         {},
         {},
         whole},
        {"free ends, quarter: 8w(1-w)^2 + 22w^2(1-w) + 10w^3",
         L"補間移動",
         {0, 10},
         0,
         {0, 1, 5, 20, 0.25},
         2.4330227375030518,
         {},
         {},
         whole},
        {"free ends still pass through the end", L"補間移動", {0, 10}, 0, {0, 1, 20, 20, 1}, 10, {}, {}, whole},
        {"a longer next section slows the end of this one",
         L"補間移動",
         {0, 10, 40},
         kBoth,
         {0, 2, 5, 10, 0},
         3.6683082580566406,
         {},
         {},
         split},
    });
}

TEST(MovementTable, InterpolationMoveGroupPartnerWithOtherModeIsNotUsed) {
    // X 補間移動, Y 直線移動: X's own values stand in for Y, so it moves as an ungrouped item does.
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber x(items, L"X", 0, -1000, 1000, 0.01);
    EffectItemNumber y(items, L"Y", 0, -1000, 1000, 0.01);
    Effect::EffectItemNumberGroup group(items, L"Group", {&x, &y});
    EffectTest::setPoints(x, mode(L"補間移動"), {0, 10, 40});
    EffectTest::setPoints(y, mode(L"直線移動"), {0, 300, 0});
    // The comparison item gets a list of its own and belongs to no group, so nothing of the pair
    // above can reach its curve.
    std::vector<Effect::EffectItem*> other;
    EffectItemNumber alone(other, L"X", 0, -1000, 1000, 0.01);
    EffectTest::setPoints(alone, mode(L"補間移動"), {0, 10, 40});

    const TestObject object{0, 30, {10}};
    // The frames cover the start, the inside of both sections, the midpoint at 10 and the end, so
    // a partner leaking into either section's curve would show.
    for (double t : {0.0, 3.0, 7.0, 10.0, 18.0, 30.0}) {
        const Effect::FrameContext context = object.at(t);
        EXPECT_DOUBLE_EQ(x.getValue(context), alone.getValue(context)) << t;
    }
    // With the same mode the partner shapes the curve in two dimensions.
    EffectTest::setPoints(y, mode(L"補間移動"), {0, 300, 0});
    // Y moves 300 in each section, against X's 10 and 30, so the distances seen by X's curve
    // change a lot. Only a difference is asserted here; the exact effect of a partner on the bend
    // is worked out in the next test.
    EXPECT_NE(x.getValue(object.at(5.0)), alone.getValue(object.at(5.0)));
}

TEST(MovementTable, InterpolationMoveBendsWithTheDistancesOfAllThreeCoordinates) {
    // X runs 0 → 10 in section 0 and stays; a partner moves 30 in section 1. With both end flags set
    // TB = 0 and TC = d3·10 / (d2 + d3) = 30·10 / 40 = 7.5, so at the middle of section 0 (w = 0.5) the
    // value is 3·7.5·0.125 + 10·0.125 = 4.0625; where the partner's move is not seen TC = 0 and it is 5.
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber x(items, L"X", 0, -1000, 1000, 0.01);
    EffectItemNumber y(items, L"Y", 0, -1000, 1000, 0.01);
    EffectItemNumber z(items, L"Z", 0, -1000, 1000, 0.01);
    Effect::EffectItemNumberGroup group(items, L"Group", {&x, &y, &z});
    const TestObject object{0, 20, {10}};
    struct Case {
        const char* label;
        std::vector<double> y;
        std::vector<double> z;
        const wchar_t* zMode;
        double expected;
    };
    const Case cases[] = {
        {"the third coordinate's move bends the curve", {0, 0, 0}, {0, 0, 30}, L"補間移動", 4.0625},
        {"and so does the second's", {0, 0, 30}, {0, 0, 0}, L"補間移動", 4.0625},
        {"a third coordinate on another mode is the item itself", {0, 0, 0}, {0, 0, 30}, L"直線移動", 5},
    };
    // The three items are reused, so each case sets all of them again. All three carry the same
    // flags, which leaves the mode of Z in the last case as the only mismatch. There X stands in
    // for Z, and as X does not move in section 1 the bend disappears.
    for (const Case& c : cases) {
        EffectTest::setPoints(x, mode(L"補間移動"), {0, 10, 10}, kBoth);
        EffectTest::setPoints(y, mode(L"補間移動"), c.y, kBoth);
        EffectTest::setPoints(z, mode(c.zMode), c.z, kBoth);
        EXPECT_NEAR(x.getValue(object.at(5.0)), c.expected, 1e-9) << c.label;
    }
}

TEST(MovementTable, InterpolationMoveIgnoringMidpointsTakesItsOwnSectionAsBothNeighbours) {
    // The item's own section spans the whole object (index 0 of 1), so the object's midpoint at frame 5
    // plays no part: kIn = kOut = 0.375 and at a quarter the value is 10(3w² − 2w³) with w = 0.26171875.
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, L"X", 0, -1000, 1000, 0.001);
    EffectTest::setPoints(item, mode(L"補間移動"), {0, 10}, kBoth | EffectItemNumber::kIgnoreMidpoints);
    const TestObject object{0, 20, {5}};
    EXPECT_NEAR(item.getValue(object.at(5.0)), 1.6963636875152588, 1e-9);
    EXPECT_NEAR(item.getValue(object.at(20.0)), 10, 1e-9);
}

// Both modes place the value by the share of the path covered, so {0, 10, 30} passes its second
// point at 10/30. An easing flag counts its segment twice: accelerate makes the path 20 + 20, and
// position 0.25 is the middle of the first segment, 3.125. Decelerate makes it 10 + 40, and
// position 0.75 lies at 27.5/40 = 0.6875 of the last one. Eased, that gives 27.375; with a section
// count of 3 it stays straight and gives 10 + 0.6875·20 = 23.75.
TEST(MovementTable, TimeControlledModes) {
    // The second pair is an offset from the end point (1, 1), so these values are the curve with
    // handles (0.42, 0) and (1, 1). It maps position 0.5 to about 0.31536, and 0.31536 · 30 is the
    // 9.4607 expected below. Exactly four values make a curve; the row with three falls back to
    // the plain position.
    const std::vector<double> easeIn = {0.42, 0, 0, 0};
    runTable({
        {"linear: position 1/3 ends the first segment",
         L"直線移動(時間制御)",
         {0, 10, 30},
         0,
         {0, 2, 0, 50, 1.0 / 3.0},
         10},
        {"linear: position 1/2 is half the path", L"直線移動(時間制御)", {0, 10, 30}, 0, {0, 2, 0, 50, 0.5}, 15},
        {"linear: the midpoint's frame plays no part", L"直線移動(時間制御)", {0, 10, 30}, 0, {1, 2, 1, 99, 0.5}, 15},
        {"linear: the way back", L"直線移動(時間制御)", {0, 100, 0}, 0, {0, 2, 0, 50, 0.75}, 50},
        {"linear: equal points give their value", L"直線移動(時間制御)", {4, 4, 4}, 0, {0, 2, 0, 50, 0.6}, 4},
        {"linear: accelerate doubles the first segment",
         L"直線移動(時間制御)",
         {0, 10, 30},
         kAcc,
         {0, 2, 0, 50, 0.5},
         10},
        {"linear: and eases into it", L"直線移動(時間制御)", {0, 10, 30}, kAcc, {0, 2, 0, 50, 0.25}, 3.125},
        {"linear: the time curve maps the position",
         L"直線移動(時間制御)",
         {0, 10, 30},
         0,
         {0, 2, 0, 50, 0.5},
         9.460704375176793,
         {},
         easeIn,
         {},
         1e-6},
        {"linear: decelerate doubles the last segment and eases out of it",
         L"直線移動(時間制御)",
         {0, 10, 30},
         kDec,
         {0, 2, 0, 50, 0.75},
         27.37548828125},
        {"linear: the ease-out waits for the section time's last section",
         L"直線移動(時間制御)",
         {0, 10, 30},
         kDec,
         {0, 3, 0, 50, 0.75},
         23.75},
        {"linear: past the end runs on along the last segment",
         L"直線移動(時間制御)",
         {0, 10, 30},
         0,
         {0, 2, 0, 50, 1.2},
         36},
        {"linear: past the end of a last segment of length 0",
         L"直線移動(時間制御)",
         {0, 10, 10},
         0,
         {0, 2, 0, 50, 1.2},
         10},
        {"linear: a curve of three values is ignored",
         L"直線移動(時間制御)",
         {0, 10, 30},
         0,
         {0, 2, 0, 50, 0.5},
         15,
         {},
         {0.42, 0, 0}},
        {"curve: two points use the position itself", L"補間移動(時間制御)", {0, 10}, 0, {0, 1, 0, 50, 0.5}, 5},
        {"curve: two points, quarter", L"補間移動(時間制御)", {0, 10}, 0, {0, 1, 0, 50, 0.25}, 2.5057158203125},
        {"curve: position 1/3 reaches the second point",
         L"補間移動(時間制御)",
         {0, 10, 30},
         0,
         {0, 2, 0, 50, 1.0 / 3.0},
         10},
        {"curve: inside the second segment",
         L"補間移動(時間制御)",
         {0, 10, 30},
         0,
         {0, 2, 0, 50, 0.6},
         18.047902720000003},
        {"curve: flags play no part",
         L"補間移動(時間制御)",
         {0, 10, 30},
         kBoth,
         {0, 2, 0, 50, 0.6},
         18.047902720000003},
        {"curve: equal points give their value", L"補間移動(時間制御)", {4, 4, 4}, 0, {0, 2, 0, 50, 0.6}, 4},
    });
}

TEST(MovementTable, TimeControlledSectionsAndPointPositions) {
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, L"X", 0, -1000, 1000, 1);
    // The midpoint sits at 80 of 90 frames, far from the 1/3 expected below, so a position taken
    // from the frames instead of the path length would be noticed.
    const TestObject object{0, 90, {80}};
    for (const wchar_t* name : {L"直線移動(時間制御)", L"補間移動(時間制御)"}) {
        const Effect::MovementBase& movement = mode(name);
        EffectTest::setPoints(item, movement, {0, 10, 30});
        const std::vector<double> positions = movement.getPointPositions(object.frames(), item);
        ASSERT_EQ(positions.size(), 1u) << name;
        EXPECT_NEAR(positions[0], 1.0 / 3.0, 1e-12) << name;
        EXPECT_EQ(movement.getSectionIndex(item, {0, 2, 0, 80, 0.2}), 0) << name;
        // The section time says index 0, yet the answer is 1: these modes find the section from
        // the position, and 0.5 lies past the second point at 1/3.
        EXPECT_EQ(movement.getSectionIndex(item, {0, 2, 0, 80, 0.5}), 1) << name;

        EffectTest::setPoints(item, movement, {4, 4, 4});
        // Without any distance there is no share of a path to compute, so no inner positions are
        // given and the section stays 0 even at 0.9.
        EXPECT_TRUE(movement.getPointPositions(object.frames(), item).empty()) << name;
        EXPECT_EQ(movement.getSectionIndex(item, {0, 2, 0, 80, 0.9}), 0) << name;
        EffectTest::setPoints(item, movement, {0, 10});
        // Two points have only the start and the end, so there is no inner point to place.
        EXPECT_TRUE(movement.getPointPositions(object.frames(), item).empty()) << name;
    }
}

// By default the inner points sit at the object's midpoints. Those are counted from the object's
// start: on frames 10 to 60 the midpoints 10 and 40 become 10/50 = 0.2 and 40/50 = 0.8.
TEST(MovementFramework, DefaultPointPositionsAndMovablePoints) {
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, L"X", 0, -1000, 1000, 1);
    const Effect::MovementBase& linear = mode(L"直線移動");
    EXPECT_TRUE(linear.getPointPositions(TestObject{0, 50, {}}.frames(), item).empty());
    const std::vector<double> positions = linear.getPointPositions(TestObject{10, 60, {10, 40}}.frames(), item);
    EXPECT_EQ(positions, (std::vector<double>{0.2, 0.8}));
    // An object of length 0 divides by 1.
    EXPECT_EQ(linear.getPointPositions(TestObject{5, 5, {3}}.frames(), item), (std::vector<double>{3.0}));

    EffectTest::setPoints(item, mode(L"瞬間移動"), {1, 2, 3});
    EXPECT_TRUE(mode(L"瞬間移動").isMovablePoint(item, 1));
    // Index 2 is the end point, which the jump mode does not show. In the speed mode index 1 is a
    // speed and no place, so it cannot be dragged either.
    EXPECT_FALSE(mode(L"瞬間移動").isMovablePoint(item, 2));
    EXPECT_TRUE(mode(L"移動量指定").isMovablePoint(item, 0));
    EXPECT_FALSE(mode(L"移動量指定").isMovablePoint(item, 1));
    EXPECT_FALSE(mode(L"ランダム移動").hasMotionPath());
    EXPECT_TRUE(mode(L"補間移動").hasMotionPath());
}

// Pins the table of built-in modes including its order. The last checks depend on that order,
// because the named accessors must return the very objects at index 0, 1 and 3. A mode inserted
// between them changes these numbers.
TEST(MovementFramework, CatalogueFields) {
    struct Fields {
        const wchar_t* name;
        int pointCount, accelerate, decelerate, twoPoint, follows, listed, timeControl;
        std::vector<double> params;
    };
    const Fields expected[] = {
        {L"移動無し", 1, -1, -1, 0, 1, 1, 0, {}},        {L"再生範囲", 2, -1, -1, 0, 1, 0, 0, {}},
        {L"直線移動", -1, 0, 0, 0, 1, 1, 0, {}},         {L"直線移動(時間制御)", -1, 0, 0, 0, 0, 1, 1, {}},
        {L"補間移動", -1, 1, 1, -1, 1, 1, 0, {}},        {L"補間移動(時間制御)", -1, -1, -1, -1, 0, 1, 1, {}},
        {L"ランダム移動", -1, -1, -1, 2, 1, 1, 0, {15}}, {L"瞬間移動", -1, -1, -1, -1, 1, 1, 0, {}},
        {L"移動量指定", -1, -1, -1, 2, 1, 1, 0, {}},
    };
    const auto& builtin = Effect::Movements::builtin();
    // Must stop the test on a mismatch, since the loop below indexes both tables with the same i.
    ASSERT_EQ(builtin.size(), std::size(expected));
    for (std::size_t i = 0; i < builtin.size(); ++i) {
        const Effect::MovementBase& m = *builtin[i];
        const Fields& f = expected[i];
        EXPECT_EQ(std::wstring(m.name), f.name) << i;
        EXPECT_EQ(m.pointCount, f.pointCount) << i;
        EXPECT_EQ(m.accelerate, f.accelerate) << i;
        EXPECT_EQ(m.decelerate, f.decelerate) << i;
        EXPECT_EQ(m.twoPoint, f.twoPoint) << i;
        EXPECT_EQ(m.followsMidpoints, f.follows) << i;
        EXPECT_EQ(m.listed, f.listed) << i;
        EXPECT_EQ(m.timeControl, f.timeControl) << i;
        EXPECT_EQ(m.defaultParams, f.params) << i;
        EXPECT_TRUE(m.defaultTimeCurve.empty() && m.paramNames.empty()) << i;
    }
    EXPECT_EQ(&Effect::Movements::noMove(), builtin[0].get());
    EXPECT_EQ(&Effect::Movements::movieRange(), builtin[1].get());
    EXPECT_EQ(&Effect::Movements::linearSpeed(), builtin[3].get());
    // An unknown name raises an error instead of quietly giving a default mode.
    EXPECT_THROW(Effect::Movements::find(L"存在しない移動"), std::exception);
}

// The random mode, pinned to values of an independent implementation of its seed and hash.
TEST(MovementTable, RandomMoveSequence) {
    const TestObject object{10, 200, {}};
    struct RandomRow {
        const wchar_t* name;
        double t;
        double expected;
    };
    // With an interval of 15 frames, times 0, 15 and 30 fall on targets 0, 1 and 2 and the others
    // between them. At 22.5 the value is -36.5, below both neighbouring targets of -32.5 and
    // -28.1, so the path between targets is a curve and not a straight blend. The rows with a
    // second item name check that the name changes the whole sequence.
    const RandomRow rows[] = {
        {L"X", 0, 8.404684066772461},      {L"X", 15, -32.54096060991287},      {L"X", 30, -28.10671478509903},
        {L"X", 7, -10.77332484846854},     {L"X", 22.5, -36.515785941558306},   {L"強さ", 0, -25.762353837490082},
        {L"強さ", 7, -25.616572530115974}, {L"強さ", 22.5, -7.862662846008025},
    };
    for (const RandomRow& row : rows) {
        std::vector<Effect::EffectItem*> items;
        EffectItemNumber item(items, row.name, 0, -100, 100, 0.01);
        EffectTest::setPoints(item, mode(L"ランダム移動"), {-50, 50}, EffectItemNumber::kIgnoreMidpoints);
        item.params = {15};
        // The row's time is counted from the object's start, so the first frame of 10 is added.
        // Layer 2 and individual object 0 are part of the seed; other numbers here would give
        // another sequence.
        const Effect::FrameContext context = object.at(object.first + row.t, 2, 0);
        EXPECT_NEAR(item.getValue(context), row.expected, 1e-9) << row.t;
    }
    // Negative and largest 32-bit arguments pin the wrap-around of the hash, which ordinary target
    // numbers would not reach.
    EXPECT_NEAR(Effect::RandomMove::hash(-1, -3), 0.17106567323207855, 1e-15);
    EXPECT_NEAR(Effect::RandomMove::hash(0x7fffffff, 123456), 0.1272047609090805, 1e-15);
}

// Builds a fresh item for each call, so equal results come from equal inputs and not from state
// kept in an item. Name, minimum, maximum and step are inputs because they enter the item's seed.
// The time t is relative to the object's first frame, which lets two objects with different starts
// be compared at the same point of their sequence.
double randomValue(const std::wstring& name, double minimum, double maximum, double step, const TestObject& object,
                   double t, std::uint32_t layer, std::int32_t individual, double interval = 15,
                   std::vector<double> points = {-50, 50}) {
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, name, 0, minimum, maximum, step);
    EffectTest::setPoints(item, mode(L"ランダム移動"), points, EffectItemNumber::kIgnoreMidpoints);
    item.params = {interval};
    return item.getValue(object.at(object.first + t, layer, individual));
}

TEST(MovementTable, RandomMoveDependsOnItemObjectAndTime) {
    const TestObject object{10, 200, {}};
    const TestObject later{11, 200, {}};
    // The reference value. Each line below changes one argument, so a failure names the input that
    // no longer takes part in the seed.
    const double base = randomValue(L"X", -100, 100, 0.01, object, 7, 2, 0);
    EXPECT_NE(base, randomValue(L"Y", -100, 100, 0.01, object, 7, 2, 0)) << "name";
    EXPECT_NE(base, randomValue(L"X", -101, 100, 0.01, object, 7, 2, 0)) << "minimum";
    EXPECT_NE(base, randomValue(L"X", -100, 101, 0.01, object, 7, 2, 0)) << "maximum";
    EXPECT_NE(base, randomValue(L"X", -100, 100, 0.1, object, 7, 2, 0)) << "scale";
    EXPECT_NE(base, randomValue(L"X", -100, 100, 0.01, object, 7, 3, 0)) << "layer";
    EXPECT_NE(base, randomValue(L"X", -100, 100, 0.01, later, 7, 2, 0)) << "first frame";
    EXPECT_NE(base, randomValue(L"X", -100, 100, 0.01, object, 7, 2, 1)) << "individual object";
    EXPECT_EQ(base, randomValue(L"X", -100, 100, 0.01, object, 7, 2, 0)) << "reproducible";

    for (double t : {0.0, 1.0, 2.0, 3.5, 9.0}) {
        // An interval below 1 counts as 1, so 0 does not divide by zero and 0.5 does not give
        // targets inside a frame. The time 3.5 checks this between two frames as well.
        const double every = randomValue(L"X", -100, 100, 0.01, object, t, 0, 0, 1);
        EXPECT_EQ(randomValue(L"X", -100, 100, 0.01, object, t, 0, 0, 0), every) << "interval 0 at " << t;
        EXPECT_EQ(randomValue(L"X", -100, 100, 0.01, object, t, 0, 0, 0.5), every) << "interval 0.5 at " << t;
        EXPECT_DOUBLE_EQ(randomValue(L"X", -100, 100, 0.01, object, t, 0, 0, 15, {5, 5}), 5.0) << "equal points";
    }
}

TEST(MovementTable, RandomMoveHitsItsTargetsExactlyAndStaysBetweenThemAtAnyTime) {
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, L"X", 0, -100, 100, 0.01);
    EffectTest::setPoints(item, mode(L"ランダム移動"), {-50, 50}, EffectItemNumber::kIgnoreMidpoints);
    item.params = {15};
    const TestObject object{10, 200, {}};
    const Effect::FrameContext context = object.at(10, 2, 0);
    // The seed depends on the item and the object but not on the time, so one seed serves all
    // targets of this object. The hash takes signed numbers, hence the cast.
    const auto seed = static_cast<std::int32_t>(Effect::RandomMove::objectSeed(item.getRandomSeed(), context));
    for (std::int32_t j = 0; j < 6; ++j) {
        // A hash of 0 to 1 is spread over the two points -50 and 50. On a target frame the curve
        // must give this number exactly, so the comparison below has no tolerance.
        const double target = -50 + 100 * Effect::RandomMove::hash(seed, j);
        EXPECT_EQ(item.getValue(object.at(10 + 15.0 * j, 2, 0)), target) << j;
    }
    // A time far outside the object (a particle's emission time from a script) or one that is no number
    // still lands between two of the targets: the targets are numbered in 32 bits.
    for (const double time : {1e15, -1e15, 3.3e10, -3.3e10, std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), std::nan("")}) {
        const double value = item.getValueAtTime(context, time);
        EXPECT_TRUE(value >= -50 && value <= 50) << time << " gives " << value;
    }
}

TEST(MovementFramework, AnInstalledFinderTakesOver) {
    const Effect::NoMove registeredNoMove;
    const Effect::LinearMove registeredLinear;
    // The finder is shared by the whole program and captures the two local modes by reference. It
    // has to be removed before they go out of scope.
    Effect::Movements::setFinder([&](const std::wstring& name) -> const Effect::MovementBase* {
        if (name == L"移動無し") return &registeredNoMove;
        if (name == L"直線移動") return &registeredLinear;
        return nullptr;
    });
    EXPECT_EQ(&Effect::Movements::noMove(), &registeredNoMove);
    // The finder returns null for this name and the accessor falls back to the built-in mode.
    // Reading an item from text has no such fallback, as the throwing case further down shows.
    EXPECT_EQ(&Effect::Movements::movieRange(), Effect::Movements::builtin()[1].get()) << "a name it does not know";
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, L"X", 0, 0, 100, 1);
    EXPECT_EQ(item.movement(), &registeredNoMove) << "new items start with the registered mode";
    item.fromString("1,2,直線移動,0");
    EXPECT_EQ(item.movement(), &registeredLinear);
    // Text with a single value names no mode, so the item returns to the one for no movement, and
    // that one also comes from the finder.
    item.fromString("3");
    EXPECT_EQ(item.movement(), &registeredNoMove);
    EXPECT_ANY_THROW(item.fromString("1,2,補間移動,0")) << "only the registry's modes are found";
    // An empty finder restores the built-in modes. Without this, later tests in the same process
    // would call a function whose captured modes no longer exist.
    Effect::Movements::setFinder({});
    EXPECT_EQ(&Effect::Movements::noMove(), Effect::Movements::builtin()[0].get());
}

TEST(MovementFramework, BaseModeThrowsNotImplemented) {
    struct Bare : Effect::MovementBase {
        Bare() : MovementBase(L"bare") {}
    } bare;
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, L"X", 0, 0, 1, 1);
    try {
        // Without an override, getValue ends in an exception. Its text must name the method, so
        // the message alone shows which part a new mode still lacks.
        bare.getValue(item, {}, TestObject{}.at(0));
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("not implement."), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Effect::MovementBase::getValue"), std::string::npos);
    }
}

}  // namespace

TEST(MovementTable, TimeControlledModesOnLongItems) {
    // Evenly spaced points on a line move at an even pace in both modes, however many points the item
    // holds; the lengths and records of long items are computed as the short ones are.
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber item(items, L"X", 0, -1000, 1000, 1);
    for (const std::size_t count : {std::size_t{5}, std::size_t{40}}) {
        std::vector<double> points;
        for (std::size_t k = 0; k < count; ++k) points.push_back(10.0 * static_cast<double>(k));
        const double end = points.back();
        for (const wchar_t* name : {L"直線移動(時間制御)", L"補間移動(時間制御)"}) {
            const Effect::MovementBase& movement = mode(name);
            EffectTest::setPoints(item, movement, points);
            const Effect::FrameContext context = TestObject{0, 100, {}}.at(0);
            // For 5 points these positions are 1.6, 2 and 2.4 segments along, so they stay out of
            // the first and last one. There the curve mode is not quite even: two points {0, 10}
            // give 2.5057 at a quarter, not 2.5.
            for (const double p : {0.4, 0.5, 0.6}) {
                EXPECT_NEAR(movement.getValue(item, {0, 1, p * 100, 100, p}, context), end * p, 1e-9)
                    << count << " points " << p;
            }
            const std::vector<double> positions = movement.getPointPositions(TestObject{0, 100, {}}.frames(), item);
            ASSERT_EQ(positions.size(), count - 2);
            // The list holds inner points only, so entry count / 2 - 1 belongs to point count / 2.
            // For 5 points that is 20 / 40 = 0.5, for 40 points 200 / 390.
            EXPECT_NEAR(positions[count / 2 - 1], 10.0 * static_cast<double>(count / 2) / end, 1e-12) << count;
            // With equal segments the section is the whole part of (count - 1) · 0.55, which is 2
            // for 5 points and 21 for 40. The section count of 1 passed in does not limit it.
            EXPECT_EQ(movement.getSectionIndex(item, {0, 1, 55, 100, 0.55}),
                      static_cast<std::int32_t>(std::floor(static_cast<double>(count - 1) * 0.55)))
                << count;
        }
    }
}

namespace {

// X (0, 0, 30) and Y (0, 40, 40) in one linked group, moved by the named mode over an object of 70 frames:
// in the plane the path runs 40 up, then 30 across.
struct LinkedPath {
    // The points are set in the body, when both items and their group already exist.
    explicit LinkedPath(const wchar_t* modeName) : movement(mode(modeName)) {
        EffectTest::setPoints(x, movement, {0, 0, 30});
        EffectTest::setPoints(y, movement, {0, 40, 40});
    }
    double at(const EffectItemNumber& item, double p) const {
        // The two time-controlled modes tested with this take the value from p alone. The time p ·
        // 70 is passed along so that the section time agrees with itself.
        return movement.getValue(item, {0, 1, p * 70, 70, p}, context);
    }

    // The order of the members matters. The items are given this list when they are built and the
    // group is given the addresses of x and y, so the list must come first and the group after
    // both.
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber x{items, L"X", 0, -1000, 1000, 1};
    EffectItemNumber y{items, L"Y", 0, -1000, 1000, 1};
    Effect::EffectItemNumberGroup group{items, L"Group", {&x, &y}};
    const Effect::MovementBase& movement;
    const Effect::FrameContext context = TestObject{0, 70, {}}.at(0);
};

}  // namespace

TEST(MovementTable, LinearSpeedMeasuresThePathInTheGroupsDimensions) {
    // X (0, 0, 30) and Y (0, 40, 40): the path runs 40 up, then 30 across, so X stays at 0 for the first
    // 4/7 of the object; alone, X spends the whole object on its one real step.
    LinkedPath path(L"直線移動(時間制御)");
    EffectItemNumber& x = path.x;
    EffectItemNumber& y = path.y;
    const Effect::MovementBase& movement = path.movement;
    const auto at = [&path](const EffectItemNumber& item, double p) { return path.at(item, p); };
    // Y's climb is 40 of the 70 path units, so X is still at its second point here. At 5.5/7 the
    // path is 55 long, 15 of it across, which puts X at 15. At 2/7 Y is 20 up.
    EXPECT_NEAR(at(x, 4.0 / 7.0), 0, 1e-9);
    EXPECT_NEAR(at(x, 5.5 / 7.0), 15, 1e-9);
    EXPECT_NEAR(at(y, 2.0 / 7.0), 20, 1e-9);
    const std::vector<double> positions = movement.getPointPositions(TestObject{0, 70, {}}.frames(), x);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_NEAR(positions[0], 4.0 / 7.0, 1e-12);

    // A partner with other flags is replaced by the item itself.
    y.flags = EffectItemNumber::kAccelerate;
    // In the plane, half the path is 35 units, still inside Y's climb, and X would be 0. On its
    // own path of 30 units X is at 15, so this value shows that Y no longer counts.
    EXPECT_NEAR(at(x, 0.5), 15, 1e-9);
}

TEST(MovementTable, InterpolationSpeedTimesAndBendsItsCurveByTheGroupsPath) {
    // X (0, 0, 30) and Y (0, 40, 40): the chords between the points are 40 and 30 in the plane, so X stays
    // on its first two points until 4/7 of the object and reaches its end at 1. Between them its curve
    // takes its tangents from the plane's chords, the extrapolated end records included (reference values
    // of an independent implementation of the formulas). Alone, X spends the whole object on its one step.
    LinkedPath path(L"補間移動(時間制御)");
    EffectItemNumber& x = path.x;
    EffectItemNumber& y = path.y;
    Effect::EffectItemNumberGroup& group = path.group;
    const Effect::MovementBase& movement = path.movement;
    const auto at = [&path](const EffectItemNumber& item, double p) { return path.at(item, p); };
    EXPECT_NEAR(at(x, 4.0 / 7.0), 0, 1e-9);
    EXPECT_NEAR(at(x, 5.5 / 7.0), 12.995877000512127, 1e-9);
    // X's first two points are both 0, yet it dips below 0 between them. The curve must already
    // turn towards the step to 30, so its tangent at the second point is not flat.
    EXPECT_NEAR(at(x, 2.0 / 7.0), -2.881840369811421, 1e-9);
    EXPECT_NEAR(at(x, 1.0), 30, 1e-9);
    EXPECT_NEAR(at(y, 4.0 / 7.0), 40, 1e-9);
    EXPECT_EQ(movement.getSectionIndex(x, {0, 1, 50, 70, 5.0 / 7.0}), 1);
    const std::vector<double> positions = movement.getPointPositions(TestObject{0, 70, {}}.frames(), x);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_NEAR(positions[0], 4.0 / 7.0, 1e-12);

    // Unlinked, each item is a path of its own: X's first chord is 0, so its step starts at once.
    group.linked = 0;
    // X's own chords are 0 and 30, so its inner point moves to position 0 / 30 = 0. At 4/7 of the
    // object X is then well into its step instead of just starting it.
    EXPECT_GT(at(x, 4.0 / 7.0), 5);
    EXPECT_EQ(movement.getPointPositions(TestObject{0, 70, {}}.frames(), x), std::vector<double>{0.0});
}

TEST(MovementTable, ChosenModesOnAnObjectWithAMidpoint) {
    // Chosen as the menu chooses them, on an object of frames 0..90 with a midpoint at 60: 瞬間移動 keeps
    // a point per section and jumps on the midpoint's frame, 移動量指定 counts its time from the object
    // start through the midpoint, and 直線移動(時間制御) moves by path length, whatever the midpoint's frame.
    const TestObject object{0, 90, {60}};
    const Effect::FrameContext context = object.at(0);
    struct Case {
        const wchar_t* mode;
        std::vector<double> points;
        std::int32_t frame;
        double expected;
    };
    // The speed mode at frame 70 gives 10 + 2·70 = 150; a count restarted at the midpoint would
    // give 30. The path mode covers 30 units in 90 frames, so frames 30, 45 and 60 give 10, 15 and
    // 20, and the midpoint's frame 60 is nothing special to it.
    const std::vector<Case> cases = {
        {L"瞬間移動", {0, 5, 9}, 0, 0},
        {L"瞬間移動", {0, 5, 9}, 59, 0},
        {L"瞬間移動", {0, 5, 9}, 60, 5},
        {L"瞬間移動", {0, 5, 9}, 90, 5},
        {L"移動量指定", {10, 2}, 0, 10},
        {L"移動量指定", {10, 2}, 10, 30},
        {L"移動量指定", {10, 2}, 70, 150},
        {L"直線移動(時間制御)", {0, 10, 30}, 30, 10},
        {L"直線移動(時間制御)", {0, 10, 30}, 45, 15},
        {L"直線移動(時間制御)", {0, 10, 30}, 60, 20},
    };
    for (const Case& c : cases) {
        std::vector<Effect::EffectItem*> items;
        EffectItemNumber item(items, L"X", 0, -1000, 1000, 1);
        // Choosing the mode sizes the list of points from the object's frames: one midpoint makes
        // two sections and three points, while the speed mode keeps start and speed. The size is
        // checked before the points are written by index.
        item.chooseMovement(mode(c.mode), object.frames());
        ASSERT_EQ(item.values().size(), c.points.size()) << c.frame;
        for (std::size_t k = 0; k < c.points.size(); ++k) item.setValue(c.points[k], static_cast<std::int32_t>(k));
        EXPECT_NEAR(item.getValueAtFrame(context, c.frame), c.expected, 1e-9) << c.frame;
    }
}
