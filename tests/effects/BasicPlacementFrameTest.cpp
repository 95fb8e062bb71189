// The placement filters of 基本効果 drawn through 標準描画 in a whole frame: what they add to the view shows
// in the pixels, on top of the output's own values, and filters in a row add up.

#include <limits>

#include "DrawingFixture.h"
#include "effects/FixedMovement.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class BasicPlacementFrameTest : public Drawing {};

TEST_F(BasicPlacementFrameTest, FiltersMoveScaleFadeAndTurnTheDrawnObject) {
    // The frame centre is (32, 18): a w × h image at (x, y) starts at (32 + x - w / 2, 18 + y - h / 2).
    const Image kColumns = columns();
    const Image checker8 = checker(8, 8);
    struct Filter {
        const wchar_t* name;
        std::vector<std::pair<const wchar_t*, double>> items;
    };
    struct Case {
        const char* name;
        Image image;
        std::vector<std::pair<const wchar_t*, double>> output;  // the output's own items
        std::vector<Filter> filters;
        Image expected;
    };
    const std::vector<Case> cases = {
        {"座標 adds to the output's position",
         kColumns,
         {{L"X", 3}},
         {{L"座標", {{L"X", 10}, {L"Y", -5}}}},
         placedOver(backgroundImage(), kColumns, 43, 12)},
        {"two 座標 add up",
         kColumns,
         {},
         {{L"座標", {{L"X", 5}}}, {L"座標", {{L"X", 5}}}},
         placedOver(backgroundImage(), kColumns, 40, 17)},
        {"拡大率 50 averages 2 × 2 blocks like the output's zoom",
         checker8,
         {},
         {{L"拡大率", {{L"拡大率", 50}}}},
         placedOver(backgroundImage(), uniform(4, 4, {0.5f, 0.5f, 0.75f, 1}), 30, 16)},
        {"透明度 fades on top of the output's transparency",
         kColumns,
         {{L"透明度", 50}},
         {{L"透明度", {{L"透明度", 50}}}},
         placedOver(backgroundImage(), kColumns, 30, 17, 0.25f)},
        {"回転 Z 90 turns the object about its centre",
         kColumns,
         {},
         {{L"回転", {{L"Z", 90}}}},
         placedOver(backgroundImage(), turnedColumns(), 31, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<Effect::EffectBase>> filters;
        for (const Filter& f : c.filters) filters.push_back(make(f.name));
        auto object = addObject(0, c.image, L"標準描画", filters);
        for (const auto& [item, value] : c.output) setNumber(*object, item, value);
        for (std::size_t i = 0; i < c.filters.size(); ++i)
            for (const auto& [item, value] : c.filters[i].items) setNumber(*object, item, value, 2 + i);
        EXPECT_TRUE(imagesMatch(renderFrame(), c.expected, kHalfRelative));
        scene().detachObject(*object);
        refreshLanes();
    }
}

// In the edit preview the anchors stand where the object is drawn: the output's outline (offered for every
// object, focused or not) and the object point of each 座標 include every 座標's move, however many
// there are.
TEST_F(BasicPlacementFrameTest, AnchorsStandWhereTheMovedObjectIsDrawn) {
    // 16 × 8 at the output's X 3 plus 10 and 5: its middle at x = 32 + 18.
    auto object = addObject(0, uniform(16, 8, {1, 0, 0, 1}), L"標準描画", {make(L"座標"), make(L"座標")});
    setNumber(*object, L"X", 3);
    setNumber(*object, L"X", 10, 2);
    setNumber(*object, L"X", 5, 3);
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        edit().setFocusObject(focused ? object : nullptr);
        Anchor::AnchorControl control;
        editPreviewAnchors(control);
        const Anchor::AnchorItem* outline = nullptr;
        std::size_t movePoints = 0;
        for (const Anchor::AnchorItem& item : control.anchors.items) {
            if (item.kind == Anchor::AnchorKind::kPolygon && item.effectKey == object->effects[1].get())
                outline = &item;
            if (item.index == Anchor::kObjectIndex &&
                (item.effectKey == object->effects[2].get() || item.effectKey == object->effects[3].get())) {
                ++movePoints;
                EXPECT_NEAR(item.origin.x, 18, 1e-3) << "a 座標's object point";
            }
        }
        EXPECT_EQ(movePoints, focused ? 2u : 0u);
        ASSERT_NE(outline, nullptr) << "the output's outline";
        const auto [left, right] = screenXRange(*outline);
        EXPECT_NEAR(left, 42, 0.01);
        EXPECT_NEAR(right, 58, 0.01);
    }
}

// A transparency that a script moves to no number, to infinity or past either end of its item draws as 0
// and as the item's ends do: minus infinity made the object's alpha infinite and its pixels in the frame
// no number, and the filter's 150 gave a negative alpha that subtracted the object from what it covers.
TEST_F(BasicPlacementFrameTest, TransparencyMovedToNoNumberOrInfinityDrawsAsTheItemsEnds) {
    struct Where {
        const char* name;
        const wchar_t* output;
        bool filter;  // the 透明度 filter's item, else the output's own
    };
    const Where wheres[] = {
        {"標準描画", L"標準描画", false}, {"基本出力", L"基本出力", false}, {"the filter", L"標準描画", true}};
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double moved, sound;
    } cases[] = {{std::numeric_limits<double>::quiet_NaN(), 0}, {-inf, 0}, {inf, 100}, {150, 100}, {-50, 0}};
    for (const Where& where : wheres) {
        SCOPED_TRACE(where.name);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.moved);
            const std::size_t effect = where.filter ? 2 : 1;
            const auto drawn = [&](const Effect::MovementBase* movement, double value) {
                std::vector<std::shared_ptr<Effect::EffectBase>> filters;
                if (where.filter) filters.push_back(make(L"透明度"));
                auto object = addObject(0, columns(), where.output, filters);
                setNumber(*object, L"透明度", value, effect);
                if (movement) {
                    for (Effect::EffectItem* item : object->effects.at(effect)->items)
                        if (item->name == L"透明度")
                            dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(*movement);
                }
                Image frame = renderFrame();
                scene().detachObject(*object);
                refreshLanes();
                return frame;
            };
            const FilterTest::FixedMovement script(c.moved);
            const Image expected = drawn(nullptr, c.sound);
            ASSERT_GT(expected.width, 0u);
            EXPECT_TRUE(imagesMatch(drawn(&script, 0), expected, kHalfRelative));
        }
    }
}

// A 座標 row that a script moves to no number moves the object as 0 does; one past any scene, infinity
// included, takes it out of the frame: an infinite or unnumbered row put NaN into the object's corners and
// it vanished, and 1e300 was no float at all.
TEST_F(BasicPlacementFrameTest, MoveRowsMovedToNoNumberOrPastAnySceneDrawAsTheNearestSoundMove) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        const wchar_t* item;
        double moved;
        bool shown;  // drawn as with the row at 0, else out of the frame
    } cases[] = {{L"X", nan, true},  {L"Y", nan, true},   {L"Z", nan, true},
                 {L"X", inf, false}, {L"Y", -inf, false}, {L"X", 1e300, false}};
    const Image atZero = placedOver(backgroundImage(), columns(), 33, 17);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << System::wideToUtf8(c.item) << " " << c.moved);
        auto object = addObject(0, columns(), L"標準描画", {make(L"座標")});
        setNumber(*object, L"X", 3);
        const FilterTest::FixedMovement script(c.moved);
        for (Effect::EffectItem* item : object->effects.at(2)->items)
            if (item->name == c.item) dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(script);
        const Image got = renderFrame();
        EXPECT_TRUE(imagesMatch(got, c.shown ? atZero : backgroundImage(), kHalfRelative));
        scene().detachObject(*object);
        refreshLanes();
    }
}

}  // namespace
