// The lane's frame arithmetic on a scene of its own, no window: point frames, snapping, the trim and
// section-point clamps and the free-place search of a dragged block.

#include <gtest/gtest.h>

#include <optional>

#include "../edit/EditTestSupport.h"
#include "component/LaneGeometry.h"
#include "edit/ObjectRange.h"
#include "support/LogCapture.h"

namespace {

using namespace Component::LaneGeometry;
using ObjectPtr = std::shared_ptr<Edit::Object>;

// Layer 0:  |A 100 .. p150 .. 199|                |B 300 .. 399|
// Layer 1:                        |C 250 .. 349|
class LaneGeometryTest : public ::testing::Test {
protected:
    LaneGeometryTest() {
        a = scene.createObject(L"図形", 0, 100, 199);
        a->sections = {50};
        b = scene.createObject(L"図形", 0, 300, 399);
        c = scene.createObject(L"図形", 1, 250, 349);
        scene.updateLayerLanes();
    }

    EditTest::TestRegistry registry;
    Edit::Scene scene{1, 0};
    ObjectPtr a, b, c;
};

TEST_F(LaneGeometryTest, PointsRunFromTheStartOverTheSectionsToTheEndPlusOne) {
    EXPECT_EQ(pointFrame(*a, -1), 100);
    EXPECT_EQ(pointFrame(*a, 0), 100);
    EXPECT_EQ(pointFrame(*a, 1), 150);
    EXPECT_EQ(pointFrame(*a, 2), 200);
    EXPECT_EQ(pointFrame(*a, 7), 200);
    EXPECT_EQ(edgeFrame(*a, Edge::Start), 100);
    EXPECT_EQ(edgeFrame(*a, Edge::End), 199);
}

TEST_F(LaneGeometryTest, SnapTakesTheNearestTargetWithinTheOffset) {
    scene.cursorFrame = 180;
    struct Case {
        std::int32_t frame, offset;
        SnapOptions options;
        bool aSelected;
        std::int32_t expected;
    };
    const Case cases[] = {
        {147, 9, kSnapToObjects, false, 3},         // A's section point
        {205, 9, kSnapToObjects, false, -5},        // A's end + 1
        {255, 9, kSnapToObjects, false, -5},        // C's start, on the next layer
        {349, 9, kSnapToObjects, false, 1},         // C's end + 1
        {180, 9, kSnapToObjects, false, 9},         // nothing strictly nearer: the offset stays
        {275, 30, kSnapToObjects, false, 25},       // a tie: B on the earlier layer beats C
        {147, 9, {true, false, false}, true, 9},    // the selected A does not attract
        {183, 9, {false, false, true}, false, -3},  // the cursor
        {183, 9, kSnapToObjects, false, 9},         // the cursor only when asked
        {152, 9, {false, false, true}, false, -2},  // a point nearer than the cursor wins
        {200, 9, kSnapToObjects, false, 0},         // an exact hit
    };
    for (const Case& k : cases) {
        a->selected = k.aSelected ? 1 : 0;
        std::int32_t offset = k.offset;
        findSnapFrame(scene, k.frame, offset, k.options);
        EXPECT_EQ(offset, k.expected) << k.frame << " " << k.offset;
    }
}

TEST_F(LaneGeometryTest, TrimsStopAtNeighboursFrameZeroAndTheSectionPoints) {
    struct Case {
        const char* what;
        ObjectPtr object;
        Edge edge;
        std::int32_t delta, expected;
    };
    const Case cases[] = {
        {"start back to frame 0", a, Edge::Start, -150, -100},
        {"start back freely", a, Edge::Start, -20, -20},
        {"start forward to the section point - 1", a, Edge::Start, 80, 49},
        {"start back to the previous end + 1", b, Edge::Start, -150, -100},
        {"start forward to the end", b, Edge::Start, 200, 99},
        {"end forward to the next start - 1", a, Edge::End, 150, 100},
        {"end forward freely", a, Edge::End, 50, 50},
        {"end back to the section point + 1", a, Edge::End, -90, -48},
        {"end forward with no next object", b, Edge::End, 1000, 1000},
        {"end back to the start", b, Edge::End, -200, -99},
    };
    for (const Case& k : cases) EXPECT_EQ(clampTrim(scene, *k.object, k.edge, k.delta), k.expected) << k.what;
    EXPECT_EQ(clampStartTrim(scene, *b, -150), -100);
    EXPECT_EQ(clampEndTrim(scene, *a, 150), 100);
}

TEST_F(LaneGeometryTest, SectionPointsStayBetweenTheirNeighboursUnlessAPartMoves) {
    struct Case {
        std::int32_t k;
        PointShift shift;
        std::int32_t delta, expected;
    };
    const Case cases[] = {
        {1, PointShift::PointOnly, -100, -49},  // one frame after the start
        {1, PointShift::PointOnly, 100, 48},    // one frame before the end + 1
        {1, PointShift::PointOnly, 10, 10},     //
        {1, PointShift::RightPart, 500, 100},   // the right part up to B
        {1, PointShift::LeftPart, -500, -100},  // the left part down to frame 0
        {1, PointShift::RightPart, -100, -49},  // the other side keeps the point's own limit
        {-1, PointShift::PointOnly, 10, 0},     // no point: no step
    };
    ::Test::LogCapture log;
    for (const Case& k : cases)
        EXPECT_EQ(clampPointMove(scene, *a, k.k, k.shift, k.delta), k.expected) << k.k << " " << k.delta;
    // Only the case without a point warns, under the lane operation that moves section points.
    const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.front().place, "Component::EditLayerObjectControl::moveLayerObjectSectionFrame");
    EXPECT_EQ(warnings.front().message, "invalid section number.(move point)");
    // Without section points, the start and the end + 1 keep one frame apart.
    EXPECT_EQ(clampPointMove(scene, *c, 0, PointShift::PointOnly, 500), 98);
    EXPECT_EQ(clampPointMove(scene, *c, 1, PointShift::PointOnly, -500), -98);
}

TEST_F(LaneGeometryTest, ABlockMovedOntoAnObjectLandsInTheNearerFreePlace) {
    a->selected = 1;
    const Edit::ObjectRange block(std::vector<ObjectPtr>{a});
    struct Case {
        std::int32_t layerShift, wanted;
        std::optional<std::int32_t> expected;
    };
    const Case cases[] = {
        {0, 50, 50},      // free: where it was asked
        {0, 150, 100},    // onto B: right before it is nearer
        {0, 230, 300},    // right after B is nearer
        {0, 200, 300},    // a tie goes to the later place
        {0, -150, -100},  // past frame 0: stopped at 0
        {1, 150, 250},    // onto C on the next layer: a tie again, the later place
        {1, 120, 50},     // right before C
    };
    for (const Case& k : cases) {
        MoveSearch search;
        search.layerShift = k.layerShift;
        search.wanted = k.wanted;
        search.leftFrame = 0;
        search.visibleFrames = 1000;
        EXPECT_EQ(findFreeShift(scene, block, search), k.expected) << k.layerShift << " " << k.wanted;
    }
    // Gaps are looked for only where the block still shows: one left of the view or right of it is none.
    scene.createObject(L"図形", 2, 400, 1600);
    scene.updateLayerLanes();
    struct View {
        std::int32_t left, visible;
        std::optional<std::int32_t> expected;
    };
    const View views[] = {
        {500, 1000, std::nullopt},  // the gap before ends left of 500, the one after starts at 1601
        {0, 2000, 1501},            // both show: right after the blocker is nearer than 200
        {0, 1000, 200},             // only the gap before shows
    };
    for (const View& v : views) {
        MoveSearch search;
        search.layerShift = 2;
        search.wanted = 900;
        search.leftFrame = v.left;
        search.visibleFrames = v.visible;
        EXPECT_EQ(findFreeShift(scene, block, search), v.expected) << v.left << " " << v.visible;
    }
    std::int32_t offset = 0;
    EXPECT_FALSE(isMoveFree(scene, block, 0, 0, offset)) << "no offset is no move";
    offset = 250;
    EXPECT_FALSE(isMoveFree(scene, block, 0, -100, offset));
    EXPECT_EQ(offset, 200) << "shrunk to end right before B";
    EXPECT_TRUE(isMoveFree(scene, block, 0, -100, offset));
}

}  // namespace
