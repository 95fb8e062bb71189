// The number item: scales, the exact value text, points and sections, setters, movement changes, the time
// curve, groups and evaluation at a frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/EffectItemLayerObject.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/Movements.h"

// Counts allocations made on this thread, to show that evaluation allocates nothing.
namespace {
// One counter per thread, so allocations made by other threads cannot disturb a test that compares
// the value before and after a stretch of code.
thread_local std::size_t allocations = 0;
}
// Out of line, so that the compiler does not pair an inlined malloc with a free it cannot see through.
[[gnu::noinline]] void* operator new(std::size_t size) {
    // Counted before the allocation is tried, so a failed request counts too. Code that takes
    // memory straight from malloc is not counted.
    ++allocations;
    // malloc(0) may return null even though nothing failed, and operator new must give a valid
    // pointer or throw. Asking for at least one byte makes null mean failure alone.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Replaced together with operator new: the memory comes from malloc, so it has to go back through
// free. The sized form below does the same, because the compiler may choose either one for a
// delete.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Effect::EffectItemNumber;
using EffectTest::mode;
using EffectTest::TestObject;

// The four numbers in the order the item's constructor takes them, so that a case row reads like a
// declaration.
struct Declared {
    double defaultValue, minimum, maximum, step;
};

// The list that item constructors add themselves to. It holds plain pointers and owns nothing.
// Tests declare it before their items, so that it is destroyed after them and is still valid
// whenever an item is alive.
struct Items {
    std::vector<Effect::EffectItem*> list;
};

// An item stores its values as 32-bit integers counted in units of 1 / scale, and the scale is
// derived from the step. With step 0.01 the scale is 100, so a default of 100 is stored as 10000
// and written with two decimals, "100.00".
TEST(EffectItemNumber, ScaleFromStep) {
    struct Case {
        const char* label;
        Declared declared;
        std::int32_t scale;
        std::int32_t storedDefault;
        std::string text;
    };
    // The coarsened case shows the limit: a maximum of 1e7 at scale 1000 would need 1e10, which no
    // 32-bit integer holds, while at scale 100 it needs 1e9, which fits. In the case with step
    // 0.001 the maximum needs only 1e8, so scale 1000 stands. A step whose inverse is not a power
    // of ten can still give a scale of its own: 0.5 gives 2, and 1.5 is stored as 3.
    const Case cases[] = {
        {"step 0.01", {100, 0, 200, 0.01}, 100, 10000, "100.00"},
        {"step 0.001 keeps 1000 for 100000", {0, 0, 100000, 0.001}, 1000, 0, "0.000"},
        {"step 0.1", {-2.5, -10, 10, 0.1}, 10, -25, "-2.5"},
        {"step 1", {7, 0, 100, 1}, 1, 7, "7"},
        {"a range too large for the step coarsens it", {0, 0, 1e7, 0.001}, 100, 0, "0.00"},
        {"step 2 rounds to scale 1", {4, 0, 100, 2}, 1, 4, "4"},
        {"step 0.5 gives scale 2", {1.5, 0, 10, 0.5}, 2, 3, "1.5"},
        {"step 5 ends with scale 1", {10, 0, 100, 5}, 1, 10, "10"},
        {"step 1000 ends with scale 1", {3000, 0, 1e6, 1000}, 1, 3000, "3000"},
        {"a NaN step ends with scale 1", {3, 0, 10, std::nan("")}, 1, 3, "3"},
        {"a zero step takes the finest scale", {0.5, 0, 1, 0}, 1000000000, 500000000, "0.500000000"},
        {"a default outside the range is clamped", {500, 0, 200, 1}, 1, 200, "200"},
    };
    for (const Case& c : cases) {
        Items items;
        // Read directly before the construction, so that the limit below covers just the
        // constructor, including the derivation of the scale from odd steps such as NaN, 0 or
        // 1000.
        const auto started = std::chrono::steady_clock::now();
        EffectItemNumber item(items.list, L"n", c.declared.defaultValue, c.declared.minimum, c.declared.maximum,
                              c.declared.step);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << c.label << ": ends";
        EXPECT_EQ(item.scale(), c.scale) << c.label;
        EXPECT_EQ(item.defaultValue(), c.storedDefault) << c.label;
        EXPECT_EQ(item.values(), std::vector<std::int32_t>{c.storedDefault}) << c.label;
        EXPECT_EQ(item.toString(), c.text) << c.label;
        // Compares addresses, not text: a new item has to refer to the shared entry that noMove()
        // returns, and a different movement with the same name would not pass.
        EXPECT_EQ(&item.movement()->name[0], &Effect::Movements::noMove().name[0]) << c.label;
    }
}

// The text is built from the stored integer and must carry its exact value. A power-of-ten scale
// writes a fixed number of decimals, so 100 at scale 100 is "1.00". Scales 2 and 4 write only the
// digits needed: 3 / 2 is "1.5", -4 / 2 is "-2" and 3 / 4 is "0.75".
TEST(EffectItemNumber, ValueTextIsExact) {
    Items items;
    EffectItemNumber hundred(items.list, L"a", 0, -1e6, 1e6, 0.01);
    EffectItemNumber thousand(items.list, L"b", 0, -1e6, 1e6, 0.001);
    EffectItemNumber one(items.list, L"c", 0, -1e6, 1e6, 1);
    EffectItemNumber half(items.list, L"d", 0, -1e6, 1e6, 0.5);
    EffectItemNumber quarter(items.list, L"e", 0, -1e6, 1e6, 0.25);
    EXPECT_EQ(hundred.valueText(1234), "12.34");
    EXPECT_EQ(hundred.valueText(5), "0.05");
    EXPECT_EQ(hundred.valueText(100), "1.00");
    // The whole part of -5 / 100 is 0, which has no sign of its own, so the minus has to be
    // written separately. Without that the text would read "0.05".
    EXPECT_EQ(hundred.valueText(-5), "-0.05");
    EXPECT_EQ(hundred.valueText(-123), "-1.23");
    EXPECT_EQ(hundred.valueText(0), "0.00");
    EXPECT_EQ(thousand.valueText(-1), "-0.001");
    // The smallest 32-bit integer has no positive counterpart in 32 bits, so code that negates it
    // to write the digits after a minus sign has to do so in a wider or unsigned type.
    EXPECT_EQ(thousand.valueText(INT32_MIN), "-2147483.648");
    EXPECT_EQ(one.valueText(-42), "-42");
    EXPECT_EQ(half.valueText(3), "1.5");
    EXPECT_EQ(half.valueText(-4), "-2");
    EXPECT_EQ(quarter.valueText(3), "0.75");
}

// Flags are an unsigned 32-bit field, yet their text may be negative. The token -2000 becomes
// 4294967296 - 2000 = 4294965296, or 0xfffff830, and the second item shows that the unsigned form
// reads back to the same bits.
TEST(EffectItemNumber, FlagsFromTwoToTheThirtyFirstOnReadBackAsWritten) {
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 1);
    EffectItemNumber copy(items.list, L"n", 0, -1000, 1000, 1);
    // A negative flags token is kept as its 32-bit pattern, which the text form writes unsigned.
    item.fromString("0,50,直線移動,-2000");
    EXPECT_EQ(item.flags, 0xfffff830u);
    EXPECT_EQ(item.toString(), "0,50,直線移動,4294965296");
    copy.fromString(item.toString());
    EXPECT_TRUE(copy.equals(item)) << copy.toString();
    EXPECT_ANY_THROW(copy.fromString("0,50,直線移動,4294967296"));  // past 32 bits
    EXPECT_EQ(copy.flags, 0xfffff830u);
}

// With such steps a value often has no short decimal form, so a save or a load could move it a
// little. Twenty rounds of reading and writing would add up any such drift, and the comparison
// with the untouched original would then fail.
TEST(EffectItemNumber, ValuesOfStepsThatAreNoPowerOfTenSurviveSavesAndLoads) {
    for (double step : {0.5, 0.25, 0.3, 0.7, 1.0 / 3.0}) {
        Items items;
        EffectItemNumber item(items.list, L"n", 0, -1000, 1000, step);
        EffectItemNumber copy(items.list, L"n", 0, -1000, 1000, step);
        // Two midpoints make three sections and so four points. This has to come before the loop,
        // because setValue ignores an index at or beyond the number of values.
        item.chooseMovement(mode(L"直線移動"), TestObject{0, 30, {10, 20}}.frames());
        for (std::int32_t i = 0; i < 4; ++i) item.setValue(-7.3 + 11.9 * i, i);
        std::string text = item.toString();
        for (int round = 0; round < 20; ++round) {
            copy.fromString(text);
            text = copy.toString();
        }
        EXPECT_TRUE(copy.equals(item)) << step << " " << text;
        // A value declared with such a step reads back as itself.
        EffectItemNumber declared(items.list, L"m", 10, 0, 100, step);
        // The stored integer can only hold multiples of 1 / scale, so the declared 10 may move to
        // a neighbour. Half a step is the largest distance that still counts as the same value.
        EXPECT_NEAR(declared.pointValue(0), 10, step / 2) << step;
    }
}

// The written form is the values, the movement's name and the flags as a decimal sum, all
// separated by commas. Parameters or a time curve follow after a bar. An item with the movement
// 移動無し is written as its single value, without name or flags.
TEST(EffectItemNumber, TextForms) {
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 0.1);
    EffectTest::setPoints(item, mode(L"直線移動"), {0, 100}, EffectItemNumber::kAccelerate);
    EXPECT_EQ(item.toString(), "0.0,100.0,直線移動,1");

    EffectTest::setPoints(item, mode(L"ランダム移動"), {-5, 5}, EffectItemNumber::kIgnoreMidpoints);
    item.params = {15, 0.5};
    EXPECT_EQ(item.toString(), "-5.0,5.0,ランダム移動,4|15,0.5");

    EffectTest::setPoints(item, mode(L"直線移動(時間制御)"), {0, 10, 30});
    // Parameters and curve are both written after a bar. With the parameters emptied, just the
    // curve is left to write there.
    item.params.clear();
    item.timeCurve = {0.25, 0.1, 0.25, 0.1};
    EXPECT_EQ(item.toString(), "0.0,10.0,30.0,直線移動(時間制御),0|0.25,0.1,0.25,0.1");

    EffectTest::setPoints(item, mode(L"移動無し"), {5});
    item.timeCurve.clear();
    EXPECT_EQ(item.toString(), "5.0");
}

// Reading is the reverse of the text forms above, at scale 10. "12.34" is 123.4 units and is
// stored as 123, and "5000" is cut to the maximum 1000, stored as 10000. Halves go away from zero,
// so "0.05" becomes 1 and "-0.05" becomes -1.
TEST(EffectItemNumber, ReadingText) {
    struct Case {
        const char* label;
        std::string text;
        const wchar_t* movement;
        std::vector<std::int32_t> values;
        std::uint32_t flags;
        std::vector<double> params;
        std::vector<double> curve;
    };
    // Surplus values are dropped from the end while reading: "1,2,3" with flag 4 keeps 1 and 2.
    // That differs from setSectionCount, which keeps the first and the last. What follows the bar
    // goes to the parameters or to the curve depending on the movement, and is dropped if the
    // movement has no use for it. Numbers too large for a double are no error but end at the edge
    // of the range, and ones too small become 0.
    const Case cases[] = {
        {"a plain value", "5", L"移動無し", {50}, 0, {}, {}},
        {"a plain value with spaces", " 12.34 ", L"移動無し", {123}, 0, {}, {}},
        {"a plain value is clamped", "5000", L"移動無し", {10000}, 0, {}, {}},
        {"a lone first part before | is a plain value", "7|1,2", L"移動無し", {70}, 0, {}, {}},
        {"a linear move", "0.0,100.0,直線移動,1", L"直線移動", {0, 1000}, 1, {}, {}},
        {"values round to the step", "0.04,0.05,-0.05,直線移動,0", L"直線移動", {0, 1, -1}, 0, {}, {}},
        {"random parameters", "-5,5,ランダム移動,4|30", L"ランダム移動", {-50, 50}, 4, {30}, {}},
        {"a time curve",
         "0,1,直線移動(時間制御),0|0.25,0.1,0.25,0.1",
         L"直線移動(時間制御)",
         {0, 10},
         0,
         {},
         {0.25, 0.1, 0.25, 0.1}},
        {"a curve part for a mode without curve is ignored", "1,2,直線移動,0|9,9", L"直線移動", {10, 20}, 0, {}, {}},
        {"ignoring midpoints keeps two values", "1,2,3,直線移動,4", L"直線移動", {10, 20}, 4, {}, {}},
        {"a fixed count of one keeps the first", "1,2,3,移動無し,0", L"移動無し", {10}, 0, {}, {}},
        {"a value past a double ends at the range's edge", "1e400", L"移動無し", {10000}, 0, {}, {}},
        {"points past a double or too small for one",
         "-1e999,1e-400,-0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000001,0x1p99999,直線移動,0",
         L"直線移動",
         {-10000, 0, 0, 10000},
         0,
         {},
         {}},
        {"infinities end at the range's edges", "inf,-inf,直線移動,0", L"直線移動", {10000, -10000}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        Items items;
        EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 0.1);
        item.fromString(c.text);
        EXPECT_EQ(std::wstring(item.movement()->name), c.movement) << c.label;
        EXPECT_EQ(item.values(), c.values) << c.label;
        EXPECT_EQ(item.flags, c.flags) << c.label;
        EXPECT_EQ(item.params, c.params) << c.label;
        EXPECT_EQ(item.timeCurve, c.curve) << c.label;
    }
}

// Each text fails at a different place, from the empty string to a parameter behind the bar that
// is reached after everything before it was readable. A failed read must leave no part of the new
// state behind, so nothing may be taken over before the whole text is understood.
TEST(EffectItemNumber, BadTextThrowsAndChangesNothing) {
    const std::string bad[] = {"1,直線移動", "1,2,存在しない移動,0", "a,2,直線移動,0", "1,2,直線移動,x", "",
                               "abc",        "1,2,ランダム移動,4|x"};
    for (const std::string& text : bad) {
        Items items;
        EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 0.1);
        // The item starts with a movement, values and flags that differ from a new item's, so that
        // both a partial takeover and a reset to defaults would show up in the text.
        EffectTest::setPoints(item, mode(L"補間移動"), {1, 2, 3}, 3);
        const std::string before = item.toString();
        EXPECT_ANY_THROW(item.fromString(text)) << text;
        EXPECT_EQ(item.toString(), before) << text;
    }
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 0.1);
    try {
        item.fromString("1,直線移動");
        // Reached only if the call above did not throw. FAIL returns from the test function, so
        // the second check does not run after it.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("invalid effect parameter."));
    }
    try {
        item.fromString("1,2,存在しない移動,0");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("not found movement."));
    }
}

// The number of values follows from the movement, the flags and the number of sections. Normally
// it is sections + 1. Ignoring midpoints makes it 2, and a movement may fix it: 移動無し has one value
// and 再生範囲 has two, whatever the object looks like.
TEST(EffectItemNumber, PointCountRule) {
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 1);
    // Start frame, end frame and midpoints. The midpoints are counted from the start, and two of
    // them divide the object into three sections.
    const TestObject threeSections{0, 30, {10, 20}};
    item.chooseMovement(mode(L"直線移動"), threeSections.frames());
    ASSERT_EQ(item.values().size(), 4u);
    for (std::int32_t i = 0; i < 4; ++i) item.setValue(i * 10, i);
    // Writing the flags changes no values by itself. The count rule is applied by the next
    // setSectionCount, so code that sets this flag directly has to call it afterwards.
    item.flags |= EffectItemNumber::kIgnoreMidpoints;
    item.setSectionCount(3);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{0, 30})) << "first and last survive";
    item.flags = 0;
    item.setSectionCount(3);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{0, 30, 30, 30})) << "growing copies the last";

    item.chooseMovement(mode(L"移動無し"), threeSections.frames());
    EXPECT_EQ(item.values().size(), 1u) << "a fixed count of one whatever the midpoints";
    item.setSectionCount(7);
    EXPECT_EQ(item.values().size(), 1u);
    item.chooseMovement(mode(L"再生範囲"), threeSections.frames());
    EXPECT_EQ(item.values().size(), 2u);
}

// At scale 100 the range of -100 to 100 is stored as -10000 to 10000, and no setter may leave it.
// addValue returns whether the stored integer changed, not whether the call was valid.
TEST(EffectItemNumber, SettersStayInRange) {
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -100, 100, 0.01);
    EffectTest::setPoints(item, mode(L"直線移動"), {0, 0});
    item.setValue(50, 2);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{0, 0})) << "an index equal to the count does nothing";
    item.setValue(50, -1);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{0, 0}));
    // 1e12 at scale 100 is 1e14, far outside 32 bits. The limit has to be applied while the number
    // is still a double, since converting it to an integer first would be undefined.
    item.setValue(1e12, 0);
    item.setValue(-1e12, 1);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{10000, -10000})) << "beyond int32 ends at the edge";
    // Point 0 holds 10000 at this moment, so the 0 shows that NaN is stored as 0 and does not
    // leave the old value in place.
    item.setValue(std::nan(""), 0);
    EXPECT_EQ(item.values()[0], 0);
    item.setValue(0.005, 0);
    EXPECT_EQ(item.values()[0], 1) << "halves away from zero";
    item.setValue(-0.005, 0);
    EXPECT_EQ(item.values()[0], -1);

    // The amount is rounded to units and then added: 0.5 is 50 units, and -1 + 50 gives 49. An
    // amount of 0.001 is a tenth of a unit, becomes 0 and reports no change.
    EXPECT_TRUE(item.addValue(0.5, 0));
    EXPECT_EQ(item.values()[0], 49);
    EXPECT_FALSE(item.addValue(0.001, 0)) << "rounds to no change";
    EXPECT_FALSE(item.addValue(1, 5));
    EXPECT_TRUE(item.addValue(1e12, 0));
    EXPECT_EQ(item.values()[0], 10000);
    EXPECT_FALSE(item.addValue(1, 0)) << "already at the maximum";
}

TEST(EffectItemNumber, DecimalHalvesRoundAwayFromZeroWhateverTheirBinaryError) {
    // Each text lies half-way between two steps; as doubles some fall a hair below the half (1.005 * 100 is
    // 100.49999999999999) and some on or above it (2.675 * 100 is 267.5): all round alike, as their text reads.
    struct Case {
        double step;
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {0.01, "1.005", "1.01"},
        {0.01, "-1.005", "-1.01"},
        {0.01, "0.285", "0.29"},
        {0.01, "-0.285", "-0.29"},
        {0.01, "1.015", "1.02"},
        {0.01, "0.145", "0.15"},
        {0.01, "2.675", "2.68"},
        {0.01, "0.125", "0.13"},
        {0.001, "0.5005", "0.501"},
        {0.001, "-0.5015", "-0.502"},
        {0.1, "0.15", "0.2"},
        {1, "-2.5", "-3"},
        // Not halves: the nearest step, also right beside a half.
        {0.01, "1.0049", "1.00"},
        {0.01, "1.00500001", "1.01"},
        {0.01, "-1.0049", "-1.00"},
        {0.001, "0.50049", "0.500"},
    };
    // The same number enters by every route: read as a plain value, read as a point of a move,
    // set, added, and given as a default. They must agree, or a value typed in the window would
    // differ from the same value loaded from a file.
    for (const Case& c : cases) {
        Items items;
        EffectItemNumber item(items.list, L"n", 0, -1000, 1000, c.step);
        item.fromString(c.text);
        EXPECT_EQ(item.toString(), c.written) << c.text << " read from a file";
        item.fromString(std::string("0,") + c.text + ",直線移動,0");
        ASSERT_EQ(item.values().size(), 2u) << c.text;
        EXPECT_EQ(item.valueText(item.values()[1]), c.written) << c.text << " as a point of a move";
        EXPECT_EQ(item.toString(), item.valueText(0) + "," + c.written + ",直線移動,0") << c.text;
        // From here on the number is a double and carries its binary error, while the reads above
        // started from the decimal text.
        const double value = std::stod(c.text);
        item.setValue(value, 0);
        EXPECT_EQ(item.valueText(item.values()[0]), c.written) << c.text << " set";
        // Point 1 still holds the value read above. It is set back to 0 so that the sum is the
        // added amount alone.
        item.setValue(0, 1);
        item.addValue(value, 1);
        EXPECT_EQ(item.valueText(item.values()[1]), c.written) << c.text << " added";
        EffectItemNumber declared(items.list, L"d", value, -1000, 1000, c.step);
        EXPECT_EQ(declared.toString(), c.written) << c.text << " declared";
    }
}

// Some movements have values that a common shift must not touch, because they are no position the
// item passes through. The drag calls take an anchor, the number of sections of the object and the
// new value or the amount to add.
TEST(EffectItemNumber, ShiftingAndDraggingRespectMovablePoints) {
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 1);
    EffectTest::setPoints(item, mode(L"瞬間移動"), {1, 2, 3});
    EXPECT_TRUE(item.addValueToAll(10));
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{11, 12, 3})) << "the end point of 瞬間移動 stays";

    EffectTest::setPoints(item, mode(L"移動量指定"), {5, 2});
    EXPECT_TRUE(item.addValueToAll(1));
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{6, 2})) << "the speed stays";

    // Anchors address section indices of an object with 2 sections.
    EffectTest::setPoints(item, mode(L"直線移動"), {0, 0, 0});
    EXPECT_TRUE(item.setDragValue(1, 2, 7));
    // Anchors outside the object are brought to the nearest end: 5 with two sections addresses the
    // last value and -3 the first.
    EXPECT_TRUE(item.dragValue(5, 2, 3));
    EXPECT_TRUE(item.dragValue(-3, 2, 1));
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{1, 7, 3}));
    EXPECT_TRUE(item.setDragValue(EffectItemNumber::kAllPoints, 2, 9));
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{9, 9, 9}));
    EXPECT_FALSE(item.setDragValue(0, 2, 9)) << "no change";

    // Two values (midpoints ignored) on an object with 3 sections: a midpoint addresses no value.
    EffectTest::setPoints(item, mode(L"直線移動"), {0, 0}, EffectItemNumber::kIgnoreMidpoints);
    EXPECT_FALSE(item.dragValue(1, 3, 5));
    // Anchor 3 is the end of an object with three sections, so it maps to the last of the two
    // values even though index 3 does not exist in the item.
    EXPECT_TRUE(item.dragValue(3, 3, 5));
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{0, 5}));
}

// Midpoints come and go with the object's sections, and the item has to follow. A new point takes
// the default, here 4, unless a prepared value is passed for this item. Insertion happens after
// the given index but always before the last value, so the first and last values stay the ends of
// the movement.
TEST(EffectItemNumber, SectionPoints) {
    Items items;
    EffectItemNumber item(items.list, L"n", 4, -1000, 1000, 1);
    EffectTest::setPoints(item, mode(L"直線移動"), {1, 2});
    item.insertPoint(0, nullptr);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{1, 4, 2})) << "the default after point 0";
    item.insertPoint(9, nullptr);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{1, 4, 4, 2})) << "never after the last value";

    // Prepared values are looked up by the item's address. With kNoPosition the index passed to
    // insertPoint still counts; the value is rounded to units, so 7.4 becomes 7.
    Effect::PreparedValues prepared{{&item, {7.4, Effect::PreparedValue::kNoPosition}}};
    item.insertPoint(0, &prepared);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{1, 7, 4, 4, 2}));
    // Position 2 takes precedence over the 0 passed to insertPoint, so the new value lands at
    // index 3. The 5000 is cut to the maximum of 1000.
    prepared[&item] = {5000, 2};
    item.insertPoint(0, &prepared);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{1, 7, 4, 1000, 4, 2})) << "at the prepared position, clamped";

    item.erasePoint(1);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{1, 4, 1000, 4, 2}));
    // An index beyond the end erases the last value.
    item.erasePoint(99);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{1, 4, 1000, 4}));
    item.resetPoint(2, nullptr, -1);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{1, 4, 4, 4}));
    prepared[&item] = {-3, 0};
    item.resetPoint(0, &prepared, -1);
    EXPECT_EQ(item.values()[0], -3);

    // Nothing happens with a fixed point count or ignored midpoints.
    EffectTest::setPoints(item, mode(L"直線移動"), {1, 2}, EffectItemNumber::kIgnoreMidpoints);
    item.insertPoint(0, nullptr);
    item.erasePoint(0);
    item.resetPoint(0, nullptr, -1);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{1, 2}));

    // The last value of an item is never erased.
    EffectTest::setPoints(item, mode(L"直線移動"), {6});
    item.erasePoint(0);
    EXPECT_EQ(item.values(), (std::vector<std::int32_t>{6}));
}

// At scale 100 the speed 300 is stored as 30000. The third argument of resetPoint names the point
// to copy from, so point 0 takes over the value of point 2. With -1 there is no source and the
// default 100 is used, stored as 10000.
TEST(EffectItemNumber, PlaybackSpeedResetCopiesTheSourcePoint) {
    Items items;
    EffectItemNumber speed(items.list, L"再生速度", 100, -2000, 2000, 0.01, EffectItemNumber::kTypePlaybackSpeed);
    EffectTest::setPoints(speed, mode(L"直線移動"), {50, 200, 300});
    speed.resetPoint(0, nullptr, 2);
    EXPECT_EQ(speed.values(), (std::vector<std::int32_t>{30000, 20000, 30000}));
    speed.resetPoint(1, nullptr, -1);
    EXPECT_EQ(speed.values()[1], 10000);
}

// Choosing a movement replaces the flags and parameters with that movement's own defaults and then
// resizes the values. The order matters: ランダム移動 sets kIgnoreMidpoints by default, which is why
// four points shrink to two.
TEST(EffectItemNumber, ChoosingAMovementAppliesItsDefaults) {
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 1);
    const TestObject object{0, 30, {10, 20}};
    item.chooseMovement(mode(L"補間移動"), object.frames());
    EXPECT_EQ(item.flags, EffectItemNumber::kAccelerate | EffectItemNumber::kDecelerate);
    EXPECT_EQ(item.values().size(), 4u);
    item.chooseMovement(mode(L"直線移動"), object.frames());
    EXPECT_EQ(item.flags, 0u);
    item.chooseMovement(mode(L"ランダム移動"), object.frames());
    EXPECT_EQ(item.flags, EffectItemNumber::kIgnoreMidpoints);
    EXPECT_EQ(item.params, std::vector<double>{15});
    EXPECT_EQ(item.values().size(), 2u);
    item.chooseMovement(mode(L"移動無し"), object.frames());
    EXPECT_EQ(item.flags, 0u);
    EXPECT_TRUE(item.params.empty());

    // Parameters of another count are reset by getMovementParams; effectiveParams only reads.
    item.chooseMovement(mode(L"ランダム移動"), object.frames());
    item.params = {1, 2};
    EXPECT_EQ(item.effectiveParams(), std::vector<double>{15});
    EXPECT_EQ(item.params.size(), 2u);
    EXPECT_EQ(item.getMovementParams(), std::vector<double>{15});
}

// Choosing a movement on one member of a linked group changes all members, including their flags
// and number of values. Siblings are found by counting on from the item itself and wrapping round
// in both directions: from X, which is index 0, a step of -1 reaches index 2, which is Z.
TEST(EffectItemNumber, LinkedGroupsShareTheirMovement) {
    Items items;
    EffectItemNumber x(items.list, L"X", 0, -1000, 1000, 1);
    EffectItemNumber y(items.list, L"Y", 0, -1000, 1000, 1);
    EffectItemNumber z(items.list, L"Z", 0, -1000, 1000, 1);
    Effect::EffectItemNumberGroup group(items.list, L"Group", {&x, &y, &z});
    EXPECT_EQ(x.group, &group);
    const TestObject object{0, 20, {10}};
    y.chooseMovement(mode(L"補間移動"), object.frames());
    for (const EffectItemNumber* member : {&x, &y, &z}) {
        EXPECT_EQ(std::wstring(member->movement()->name), L"補間移動");
        EXPECT_EQ(member->values().size(), 3u);
        EXPECT_EQ(member->flags, 3u);
    }
    EXPECT_EQ(&x.getGroupSibling(1), &y);
    EXPECT_EQ(&x.getGroupSibling(2), &z);
    EXPECT_EQ(&z.getGroupSibling(1), &x) << "modulo the member count";
    EXPECT_EQ(&x.getGroupSibling(-1), &z);
    EXPECT_EQ(x.groupDimensions(), 3);
    // Written to the field directly, so the change does not pass through the group and Z alone
    // differs. Such a member no longer moves together with X.
    z.flags = 0;
    EXPECT_EQ(&x.getGroupSibling(2), &x) << "a partner with other flags stands in as the item itself";
    // Unlinking leaves the members and their movements as they are. Each item then stands alone,
    // so the sibling of X is X and the number of dimensions is 1.
    group.linked = 0;
    EXPECT_EQ(&x.getGroupSibling(1), &x);
    EXPECT_EQ(x.groupDimensions(), 1);
    x.setMovement(mode(L"直線移動"), object.frames());
    EXPECT_EQ(std::wstring(y.movement()->name), L"補間移動") << "an unlinked group changes one item";
    EXPECT_EQ(group.getDisplayName(L"効果"), L"[X,Y,Z]");
}

// The curve maps progress through time, 0 to 1, to progress of the movement. Four numbers are the
// two handles of one cubic Bézier curve from (0,0) to (1,1), the second counted back from the end.
// The handles (0.25,0.1) and (0.25,0.1) therefore give the control points (0.25,0.1) and
// (0.75,0.9), which makes the middle map to itself.
TEST(EffectItemNumber, TimeCurve) {
    Items items;
    EffectItemNumber item(items.list, L"n", 0, 0, 100, 1);
    EffectTest::setPoints(item, mode(L"直線移動(時間制御)"), {0, 100});
    item.timeCurve = {0.25, 0.1, 0.25, 0.1};
    EXPECT_NEAR(item.mapTimeCurve(0), 0, 1e-9);
    EXPECT_NEAR(item.mapTimeCurve(1), 1, 1e-9);
    double previous = -1;
    for (int i = 0; i <= 100; ++i) {
        const double mapped = item.mapTimeCurve(i / 100.0);
        EXPECT_GE(mapped, previous) << i;
        previous = mapped;
    }
    EXPECT_NEAR(item.mapTimeCurve(0.5), 0.5, 1e-6) << "a symmetric curve";

    // A list of points, each with one handle (x, y, hx, hy).
    item.timeCurve = {0, 0, 0.1, 0, 0.5, 0.8, 0.1, 0.1, 1, 1, 0.1, 0};
    // A handle is added to the point a segment leaves and subtracted from the point it arrives at.
    // The first segment has the control points (0,0), (0.1,0), (0.4,0.7) and (0.5,0.8). At its
    // middle parameter x is (0.3 + 1.2 + 0.5) / 8 = 0.25 and y is (2.1 + 0.8) / 8 = 0.3625. The
    // second segment gives 7.5 / 8 = 0.9375 in the same way.
    EXPECT_NEAR(item.mapTimeCurve(0.25), 0.36250000000000004, 1e-6);
    EXPECT_NEAR(item.mapTimeCurve(0.75), 0.9375, 1e-6);
    EXPECT_EQ(item.mapTimeCurve(1.5), 1.0) << "beyond the last point: its y";

    // Three and six numbers are no multiple of four, so they form neither a pair of handles nor a
    // list of points, and time stays as it is.
    for (std::vector<double> ignored : {std::vector<double>{0.5, 0.5, 0.5}, std::vector<double>(6, 0.3)}) {
        item.timeCurve = ignored;
        EXPECT_EQ(item.mapTimeCurve(0.3), 0.3);
    }
    // A curve read from a project with a value that is no number runs time straight, as the time window
    // shows it, instead of turning the item's value into NaN.
    for (const char* text :
         {"0,100,直線移動(時間制御),0|nan,0.1,0.3,0.4", "0,100,直線移動(時間制御),0|0,0,inf,0,1,1,0.1,0"}) {
        item.fromString(text);
        // The count is valid for a curve, four or eight numbers, so the straight time below is
        // caused by the value that is no finite number and not by a wrong length.
        ASSERT_EQ(item.timeCurve.size() % 4, 0u) << text;
        ASSERT_FALSE(item.timeCurve.empty()) << text;
        EXPECT_EQ(item.mapTimeCurve(0.3), 0.3) << text;
        const TestObject object{0, 100, {}};
        EXPECT_DOUBLE_EQ(item.getValue(object.at(30)), 30) << text;
    }
    item.timeCurve = {0.25, 0.1, 0.25, 0.1};
    item.assignMovement(mode(L"直線移動"));
    EXPECT_EQ(item.mapTimeCurve(0.3), 0.3) << "only time-controlled movements use the curve";
}

// The object runs from frame 100 to 140 with its midpoint at 120. Frame 130.5 lies 10.5 of 20
// frames into the second section, so the value is 20 + 20 * 10.5 / 20 = 30.5.
TEST(EffectItemNumber, EvaluationAtFramesAndTimes) {
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 0.01);
    const TestObject object{100, 140, {20}};
    item.chooseMovement(mode(L"直線移動"), object.frames());
    EffectTest::setPoints(item, mode(L"直線移動"), {0, 20, 40});
    EXPECT_DOUBLE_EQ(item.getValue(object.at(110)), 10);
    EXPECT_DOUBLE_EQ(item.getValue(object.at(120)), 20);
    EXPECT_DOUBLE_EQ(item.getValue(object.at(130.5)), 30.5);
    // The context is made for frame 100 and then asked about other frames, so the results must
    // depend on the frame passed in and not on the one the context was built for. At 130 the
    // position is section 1 plus 10 / 20, hence 1.5.
    const Effect::FrameContext context = object.at(100);
    EXPECT_DOUBLE_EQ(item.getValueAtFrame(context, 135), 35);
    EXPECT_DOUBLE_EQ(item.getValueAtTime(context, 119.5), 19.5);
    EXPECT_DOUBLE_EQ(item.getSectionPosition(context, 130), 1.5);

    // Ignoring midpoints, the item runs over the whole object from its first to its last value.
    item.flags = EffectItemNumber::kIgnoreMidpoints;
    // Needed after changing the flags: it shrinks {0, 20, 40} to {0, 40}. Frame 130 is then 30 of
    // 40 frames into a single stretch, which gives the position 0.75.
    item.setSectionCount(2);
    EXPECT_DOUBLE_EQ(item.getValue(object.at(110)), 10);
    EXPECT_DOUBLE_EQ(item.getValue(object.at(130)), 30);
    EXPECT_DOUBLE_EQ(item.getSectionPosition(context, 130), 0.75);
}

// 瞬間移動 holds the value at the start of the current section, so the result shows which section was
// picked: 3 for the first and 7 for the second. The 9 at the end point is not reached even far
// beyond the object. NaN compares with nothing and falls to the first section.
TEST(EffectItemNumber, EvaluationAtTimesFarOutsideTheFrameRange) {
    // A time that is no 32-bit frame (from a script, or an emission time computed from extreme settings)
    // still picks the section it lies in: the last one above the range, the first below it.
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 1);
    const TestObject object{100, 140, {20}};
    item.chooseMovement(mode(L"瞬間移動"), object.frames());
    EffectTest::setPoints(item, mode(L"瞬間移動"), {3, 7, 9});
    const Effect::FrameContext context = object.at(100);
    struct Case {
        double time;
        double value;
    };
    for (const Case c : {Case{1e12, 7}, Case{3e9, 7}, Case{-1e12, 3}, Case{-3e9, 3}}) {
        EXPECT_EQ(item.getValueAtTime(context, c.time), c.value) << c.time;
    }
    EXPECT_EQ(item.getValueAtTime(context, std::nan("")), 3);
    EXPECT_EQ(Effect::FrameContext::at(object.frames(), 1e12, 0, 0).sectionTime.index, 1);
}

// Runs every built-in movement over a whole object and checks that reading values leaves the
// allocation counter unchanged. The item is in a linked group because a movement may also read the
// values of its siblings.
TEST(EffectItemNumber, EvaluationAllocatesNothing) {
    Items items;
    EffectItemNumber x(items.list, L"X", 0, -1000, 1000, 0.01);
    EffectItemNumber y(items.list, L"Y", 0, -1000, 1000, 0.01);
    Effect::EffectItemNumberGroup group(items.list, L"Group", {&x, &y});
    const TestObject object{0, 60, {20, 40}};
    {
        const std::size_t before = allocations;
        // If the replaced operator new were not in use, the counter would stay still and the
        // checks below would pass without proving anything.
        const auto probe = std::make_unique<int>(1);
        ASSERT_GT(allocations, before) << "the allocation counter works";
    }
    for (const auto& movement : Effect::Movements::builtin()) {
        x.chooseMovement(*movement, object.frames());
        // Four values are written whatever the movement. Those beyond its number of points are
        // ignored, so no case needs its own setup.
        for (std::int32_t i = 0; i < 4; ++i) {
            x.setValue(i * 7.0, i);
            y.setValue(i * -3.0, i);
        }
        x.timeCurve = movement->timeControl ? std::vector<double>{0.25, 0.1, 0.25, 0.1} : std::vector<double>{};
        double sum = 0;
        // Taken after the setup, since filling the values and the time curve may allocate.
        // Building the frame context with object.at happens inside the measured loop, so it must
        // not allocate either.
        const std::size_t before = allocations;
        for (int frame = 0; frame <= 60; ++frame) sum += x.getValue(object.at(frame));
        EXPECT_EQ(allocations, before) << "movement " << &movement - &Effect::Movements::builtin()[0];
        EXPECT_TRUE(std::isfinite(sum));
    }
}

// A value can be edited only at a frame where the item has a point. The object starts at 10 and
// its midpoint is 20 frames later, so the points are at 10, 30 and 50. Ignoring midpoints removes
// 30 from them, and an item without movement has one value that can be edited at any frame.
TEST(EffectItemNumber, EditablePoints) {
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 1);
    const TestObject object{10, 50, {20}};
    EffectTest::setPoints(item, mode(L"直線移動"), {0, 1, 2});
    EXPECT_TRUE(item.isEditableAt(object.at(10)));
    EXPECT_TRUE(item.isEditableAt(object.at(30)));
    EXPECT_TRUE(item.isEditableAt(object.at(50)));
    EXPECT_FALSE(item.isEditableAt(object.at(31)));
    EffectTest::setPoints(item, mode(L"直線移動"), {0, 2}, EffectItemNumber::kIgnoreMidpoints);
    EXPECT_FALSE(item.isEditableAt(object.at(30)));
    EXPECT_TRUE(item.isEditableAt(object.at(50)));
    EffectTest::setPoints(item, mode(L"移動無し"), {3});
    EXPECT_TRUE(item.isEditableAt(object.at(31)));
}

// Equality covers the parameters as well as movement, values and flags: changing 15 to 16 alone is
// enough to make the items differ.
TEST(EffectItemNumber, CopyCompareAndClone) {
    Items items;
    EffectItemNumber a(items.list, L"n", 0, -1000, 1000, 0.1);
    EffectItemNumber b(items.list, L"n", 0, -1000, 1000, 0.1);
    EffectTest::setPoints(a, mode(L"ランダム移動"), {1, 2}, 4);
    a.params = {15};
    EXPECT_FALSE(b.equals(a));
    b.copyFrom(a);
    EXPECT_TRUE(b.equals(a));
    b.params = {16};
    EXPECT_FALSE(b.equals(a));

    // These fields are set to recognisable values so that the clone is seen to carry the item's
    // display and control settings too, not just what equals compares.
    a.zeroText = L"---";
    a.dragRatio = 0.5;
    a.hasControl = 0;
    a.folded = 1;
    // Taken before cloning, because an ordinary construction adds the new item to the list and a
    // clone must not.
    const std::size_t count = items.list.size();
    const std::unique_ptr<Effect::EffectItem> clone = a.clone();
    EXPECT_EQ(items.list.size(), count) << "a clone joins no list";
    const auto& copy = clone->to<EffectItemNumber>();
    EXPECT_TRUE(copy.equals(a));
    EXPECT_EQ(copy.zeroText, L"---");
    EXPECT_EQ(copy.dragRatio, 0.5);
    EXPECT_EQ(copy.controlKind(), Effect::ControlKind::None);
    EXPECT_EQ(copy.folded, 1);
    EXPECT_EQ(copy.name, L"n");
}

// Each of the other items differs from the first in one respect: name, maximum, minimum or step.
TEST(EffectItemNumber, RandomSeedsDifferByNameAndRange) {
    Items items;
    EffectItemNumber a(items.list, L"X", 0, -100, 100, 0.01);
    EffectItemNumber b(items.list, L"Y", 0, -100, 100, 0.01);
    EffectItemNumber c(items.list, L"X", 0, -100, 101, 0.01);
    EffectItemNumber d(items.list, L"X", 0, -99, 100, 0.01);
    EffectItemNumber e(items.list, L"X", 0, -100, 100, 0.1);
    // The exact number is fixed here, so the seed may depend only on the declaration. Anything
    // that changes from run to run, such as an address, would break it.
    EXPECT_EQ(a.getRandomSeed(), 1124652786u);
    for (const EffectItemNumber* other : {&b, &c, &d, &e}) EXPECT_NE(a.getRandomSeed(), other->getRandomSeed());
}

TEST(EffectItemNumber, PredecessorValuesGoThroughTheTrackConverter) {
    Items items;
    EffectItemNumber item(items.list, L"n", 0, -1000, 1000, 1);
    // The converter is static and so shared by all items. The last call of the test removes it
    // again, so that later tests do not run with it.
    EffectItemNumber::setTrackConverter([](const std::string& text) { return text + ",直線移動,0"; });
    item.fromTxoString("1,2", "key", L"効果", false);
    EXPECT_EQ(item.toString(), "1,2,直線移動,0");
    // The last argument marks the text as coming from a script and skips the converter. Otherwise
    // the result would have been "9,直線移動,0".
    item.fromTxoString("9", "key", L"効果", true);
    EXPECT_EQ(item.toString(), "9") << "a script number is read as it is";
    EffectItemNumber::setTrackConverter({});
}

TEST(EffectItemNumber, TimeRangeAndLayerObjectItems) {
    Items items;
    Effect::EffectItemTimeRangeNumber position(items.list, L"再生位置", 0, 0, 100000, 0.001);
    EXPECT_EQ(position.type, EffectItemNumber::kTypePlaybackPosition);
    EXPECT_EQ(position.scale(), 1000);
    EXPECT_EQ(position.converter, nullptr);

    Effect::EffectItemLayerObject target(items.list, L"目標レイヤー", 0, 0, 1000, 1);
    // The constructor creates three sub-items for the position, but only the target itself joins
    // the list. Together with the playback position above that makes two entries.
    EXPECT_EQ(items.list.size(), 2u) << "X, Y and Z are no rows of the effect";

    struct Lookup : Effect::LayerTargetLookup {
        bool findLayerPosition(std::int32_t layer, const Effect::FrameContext&,
                               std::array<double, 3>& position) const override {
            if (layer != 3) return false;
            position = {100, -20, 5.555};
            return true;
        }
    } lookup;
    const TestObject object{0, 10, {}};
    // The values are layer numbers: the movement starts at layer 3, which the lookup knows, and
    // ends at layer 0, which it does not. For an unknown layer the caller's fallback position is
    // used, so frame 5 of 10 lies half-way between 100 and 0.
    EffectTest::setPoints(target, mode(L"直線移動"), {3, 0});
    const std::array<double, 3> start = target.updateTargetValues(object.at(0), lookup, {1, 2, 3});
    EXPECT_DOUBLE_EQ(start[0], 100);
    EXPECT_DOUBLE_EQ(start[1], -20);
    // The sub-item stores hundredths: 5.555 is 555.5 units and rounds to 556.
    EXPECT_DOUBLE_EQ(start[2], 5.56) << "in the sub-item's own scale";
    const std::array<double, 3> middle = target.updateTargetValues(object.at(5), lookup, {0, 0, 0});
    EXPECT_DOUBLE_EQ(middle[0], 50) << "from the target to the fallback";
}

// A target's position and the caller's fallback (the camera's target, its eye plus an offset) are positions,
// not values of one row: they stand as they are beyond any row's range.
TEST(EffectItemNumber, LayerObjectTargetsBeyondARowsRangeStand) {
    Items items;
    Effect::EffectItemLayerObject target(items.list, L"目標レイヤー", 0, 0, 1000, 1);
    struct Lookup : Effect::LayerTargetLookup {
        bool findLayerPosition(std::int32_t layer, const Effect::FrameContext&,
                               std::array<double, 3>& position) const override {
            if (layer == 2) {
                position = {150000, -250000.25, 1234567.5};
            } else if (layer == 4) {
                position = {1e12, -std::numeric_limits<double>::infinity(), std::nan("")};
            } else {
                return false;
            }
            return true;
        }
    } lookup;
    const TestObject object{0, 10, {}};
    // Layer 2 is found and layer 0 is not, so frame 0 gives the target's position and frame 10 the
    // fallback. All of these numbers fit into 32 bits as hundredths: 1234567.5 is stored as
    // 123456750.
    EffectTest::setPoints(target, mode(L"直線移動"), {2, 0});
    const std::array<double, 3> atTarget = target.updateTargetValues(object.at(0), lookup, {0, 0, 0});
    EXPECT_DOUBLE_EQ(atTarget[0], 150000);
    EXPECT_DOUBLE_EQ(atTarget[1], -250000.25);
    EXPECT_DOUBLE_EQ(atTarget[2], 1234567.5);
    const std::array<double, 3> atFallback = target.updateTargetValues(object.at(10), lookup, {200000, -180000, 0});
    EXPECT_DOUBLE_EQ(atFallback[0], 200000);
    EXPECT_DOUBLE_EQ(atFallback[1], -180000);

    // A position the tracks' 32 bits cannot hold (or one that is no number) is stored as 0.
    EffectTest::setPoints(target, mode(L"移動無し"), {4});
    // 1e12 would need 1e14 hundredths. Unlike setValue, which stops at the edge of the range, the
    // position becomes 0 here.
    const std::array<double, 3> far = target.updateTargetValues(object.at(0), lookup, {0, 0, 0});
    EXPECT_DOUBLE_EQ(far[0], 0);
    EXPECT_DOUBLE_EQ(far[1], 0);
    EXPECT_DOUBLE_EQ(far[2], 0);
}

}  // namespace
