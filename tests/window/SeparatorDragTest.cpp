#include <gtest/gtest.h>

#include <vector>

#include "window/SeparatorDrag.h"

namespace {

using namespace Window::DockLayout;
using namespace Window::SeparatorDrag;

// A docked area of 1000 × 800 pixels with 5-pixel separators: fraction 0.1 is 100 pixels wide, 80 high.
constexpr Metrics kMetrics{1000, 800, 5};

Panel panel(float left, float top, float right, float bottom, std::int32_t area, bool visible = true) {
    return Panel{Fractions{left, top, right, bottom}, area, visible};
}

// One left panel beside the centre.
std::vector<Panel> twoAreas() { return {panel(0.0f, 0.0f, 0.3f, 1.0f, kLeft), panel(0.3f, 0.0f, 1.0f, 1.0f, kCenter)}; }

// A left column beside the top and bottom areas: three panels meet at (0.3, 0.5).
std::vector<Panel> junction() {
    return {panel(0.0f, 0.0f, 0.3f, 1.0f, kLeft), panel(0.3f, 0.0f, 1.0f, 0.5f, kTop),
            panel(0.3f, 0.5f, 1.0f, 1.0f, kBottom)};
}

// Three panels stacked in the left area beside the centre.
std::vector<Panel> leftStack() {
    return {panel(0.0f, 0.0f, 0.3f, 0.25f, kLeft), panel(0.0f, 0.25f, 0.3f, 0.5f, kLeft),
            panel(0.0f, 0.5f, 0.3f, 1.0f, kLeft), panel(0.3f, 0.0f, 1.0f, 1.0f, kCenter)};
}

State press(std::vector<Panel>& panels, int x, int y) {
    State state;
    EXPECT_TRUE(hitTestSeparator(panels, kMetrics, x, y, state)) << x << "," << y;
    EXPECT_TRUE(collectSeparatorClients(panels, state)) << x << "," << y;
    return state;
}

TEST(SeparatorDragTest, HitTestFindsTheSeparatorOfTheTwoNearestPanels) {
    struct Case {
        int x, y;
        bool hit;
        bool horizontal;
        float position;
        std::vector<std::size_t> list;
    };
    const Case cases[] = {
        {100, 400, false, false, 0.0f, {}},     // inside the left panel
        {600, 200, false, false, 0.0f, {}},     // inside the top panel
        {298, 200, true, false, 0.3f, {0, 1}},  // in the strip right of the left column
        {600, 397, true, true, 0.5f, {1, 2}},   // in the strip between top and bottom
        {298, 398, true, false, 0.3f, {0, 1}},  // where three meet: the two nearest decide
        {320, 398, true, true, 0.5f, {1, 2}},   // nearer to top and bottom than to the column
    };
    for (const Case& c : cases) {
        std::vector<Panel> panels = junction();
        State state;
        state.list = {7};  // cleared by every hit test
        EXPECT_EQ(hitTestSeparator(panels, kMetrics, c.x, c.y, state), c.hit) << c.x << "," << c.y;
        if (!c.hit) {
            EXPECT_TRUE(state.list.empty());
            continue;
        }
        EXPECT_EQ(state.horizontal, c.horizontal) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(state.position, c.position);
        EXPECT_EQ(state.list, c.list) << c.x << "," << c.y;
    }

    // A hidden panel is never near.
    std::vector<Panel> panels = twoAreas();
    panels[1].visible = false;
    State state;
    EXPECT_FALSE(hitTestSeparator(panels, kMetrics, 298, 200, state));
}

TEST(SeparatorDragTest, LineAlongTwoStackedPanelsMovesAllThreeEdges) {
    std::vector<Panel> panels = junction();
    State state = press(panels, 298, 200);
    EXPECT_EQ(state.list, (std::vector<std::size_t>{0, 1, 2}));
    const DragResult result = dragSeparator(panels, kMetrics, state, 100, 7);
    EXPECT_TRUE(result.moved);
    EXPECT_FLOAT_EQ(panels[0].fractions.right, 0.4f);
    EXPECT_FLOAT_EQ(panels[1].fractions.left, 0.4f);
    EXPECT_FLOAT_EQ(panels[2].fractions.left, 0.4f);
    // The far edges stay.
    EXPECT_FLOAT_EQ(panels[1].fractions.right, 1.0f);
    EXPECT_FLOAT_EQ(panels[0].fractions.left, 0.0f);
}

TEST(SeparatorDragTest, LineWithAStepCannotBeDragged) {
    // The left stack ends at 0.4 and the panel below it stops short of the line: the right side runs on.
    std::vector<Panel> panels{panel(0.0f, 0.0f, 0.3f, 0.4f, kLeft), panel(0.0f, 0.4f, 0.25f, 1.0f, kLeft),
                              panel(0.3f, 0.0f, 1.0f, 1.0f, kCenter)};
    State state;
    ASSERT_TRUE(hitTestSeparator(panels, kMetrics, 298, 100, state));
    EXPECT_FALSE(collectSeparatorClients(panels, state));
    // Nothing stays armed: a drag step afterwards moves nothing.
    EXPECT_TRUE(state.list.empty());
    const std::vector<Panel> before = panels;
    EXPECT_FALSE(dragSeparator(panels, kMetrics, state, 50, 0).moved);
    for (std::size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(panels[i].fractions, before[i].fractions);
}

TEST(SeparatorDragTest, PanelsOfDifferentAreasStopTwentyFourPixelsShortAndNeverSwap) {
    struct Case {
        int dx;
        float edge;
    };
    const Case cases[] = {
        {100, 0.4f},    {800, 1.0f - 0.024f},  // the centre keeps 24 pixels
        {-500, 0.024f},                        // the left panel keeps 24 pixels
        {-280, 0.024f}, {0, 0.3f},             // back at the press: exactly the old edge
    };
    std::vector<Panel> panels = twoAreas();
    State state = press(panels, 298, 400);
    for (const Case& c : cases) {
        const DragResult result = dragSeparator(panels, kMetrics, state, c.dx, 0);
        EXPECT_FALSE(result.swapped) << c.dx;
        EXPECT_FLOAT_EQ(panels[0].fractions.right, c.edge) << c.dx;
        EXPECT_FLOAT_EQ(panels[1].fractions.left, c.edge) << c.dx;
        EXPECT_FLOAT_EQ(panels[0].fractions.left, 0.0f);
    }
    EXPECT_EQ(panels[0].fractions.right, 0.3f);
    EXPECT_EQ(state.list, (std::vector<std::size_t>{0, 1}));
}

// A docked area too narrow for the minimum: a side already below 24 pixels is never squeezed further, and
// its minimum never pushes the separator the other way than the pointer went. No width at all moves
// nothing.
TEST(SeparatorDragTest, AnAreaTooNarrowForTheMinimumNeverMovesTheSeparatorAgainstThePointer) {
    struct Case {
        int width;  // of the docked area; the left panel takes 0.3 of it
        int dx;
        float edge;
    };
    const Case cases[] = {
        {40, 1000, 0.4f},                    // the centre keeps 24 of its 28 pixels
        {40, -1000, 0.3f},                   // the left panel has 12 pixels: it stays as it is
        {30, 1000, 0.3f},                    // both sides below the minimum
        {30, -1000, 0.3f}, {0, 1000, 0.3f},  // no area
        {0, -1000, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.dx);
        std::vector<Panel> panels = twoAreas();
        State state = press(panels, 298, 400);
        const Metrics narrow{c.width, 800, 5};
        dragSeparator(panels, narrow, state, c.dx, 0);
        EXPECT_FLOAT_EQ(panels[0].fractions.right, c.edge);
        EXPECT_FLOAT_EQ(panels[1].fractions.left, c.edge);
        dragSeparator(panels, narrow, state, 0, 0);
        EXPECT_EQ(panels[0].fractions.right, 0.3f);
    }
}

TEST(SeparatorDragTest, TwoPanelsOfOneAreaShowTheSwapCursorAtTheLimitAndSwapPastIt) {
    std::vector<Panel> panels = leftStack();
    // Between the middle and the bottom panel (y = 400).
    State state = press(panels, 100, 397);
    ASSERT_EQ(state.list, (std::vector<std::size_t>{1, 2}));
    ASSERT_TRUE(state.horizontal);

    DragResult result = dragSeparator(panels, kMetrics, state, 3, -150);
    EXPECT_TRUE(result.moved);
    EXPECT_EQ(result.cursor, Cursor::kSizeNorthSouth);
    EXPECT_FLOAT_EQ(panels[1].fractions.bottom, 0.3125f);
    EXPECT_FLOAT_EQ(panels[2].fractions.top, 0.3125f);

    // Within 24 pixels of the middle panel's top: the separator stays where it was.
    result = dragSeparator(panels, kMetrics, state, 3, -190);
    EXPECT_FALSE(result.moved);
    EXPECT_TRUE(result.cursorChanged);
    EXPECT_EQ(result.cursor, Cursor::kSwapHorizontal);
    EXPECT_FLOAT_EQ(panels[1].fractions.bottom, 0.3125f);

    // Past its top: the bottom panel takes the middle place and the drag goes on at the separator above it.
    result = dragSeparator(panels, kMetrics, state, 3, -210);
    EXPECT_TRUE(result.swapped);
    EXPECT_FALSE(result.ended);
    EXPECT_EQ(panels[2].fractions, (Fractions{0.0f, 0.25f, 0.3f, 0.5f}));
    EXPECT_EQ(panels[1].fractions, (Fractions{0.0f, 0.5f, 0.3f, 1.0f}));
    EXPECT_EQ(result.grabX, 148);
    EXPECT_EQ(result.grabY, 200);
    EXPECT_EQ(state.list, (std::vector<std::size_t>{0, 2}));
    EXPECT_FLOAT_EQ(state.position, 0.25f);

    // A vertical pair at its limit asks for the other swap cursor.
    std::vector<Panel> row{panel(0.0f, 0.0f, 0.5f, 1.0f, kCenter), panel(0.5f, 0.0f, 1.0f, 1.0f, kCenter)};
    State across = press(row, 498, 400);
    EXPECT_EQ(dragSeparator(row, kMetrics, across, -490, 0).cursor, Cursor::kSwapVertical);
}

TEST(SeparatorDragTest, SwapEndsTheDragWhenNoPairOfTheAreaLiesAtTheNewPlace) {
    // Two panels: the lower one goes to the top, where no separator of the area lies above it.
    std::vector<Panel> panels{panel(0.0f, 0.0f, 0.3f, 0.5f, kLeft), panel(0.0f, 0.5f, 0.3f, 1.0f, kLeft),
                              panel(0.3f, 0.0f, 1.0f, 1.0f, kCenter)};
    State state = press(panels, 100, 397);
    const DragResult result = dragSeparator(panels, kMetrics, state, 0, -401);
    EXPECT_TRUE(result.swapped);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.cursor, Cursor::kDefault);
    EXPECT_TRUE(state.list.empty());
    EXPECT_EQ(panels[1].fractions, (Fractions{0.0f, 0.0f, 0.3f, 0.5f}));
    EXPECT_EQ(panels[0].fractions, (Fractions{0.0f, 0.5f, 0.3f, 1.0f}));

    // Downwards, the last panel of the area has nothing to pass: nothing moves.
    std::vector<Panel> pair{panel(0.0f, 0.0f, 0.3f, 0.5f, kLeft), panel(0.0f, 0.5f, 0.3f, 1.0f, kLeft),
                            panel(0.3f, 0.0f, 1.0f, 1.0f, kCenter)};
    State down = press(pair, 100, 397);
    const DragResult none = dragSeparator(pair, kMetrics, down, 0, 500);
    EXPECT_FALSE(none.swapped);
    EXPECT_EQ(none.cursor, Cursor::kSwapHorizontal);
    EXPECT_EQ(pair[0].fractions, (Fractions{0.0f, 0.0f, 0.3f, 0.5f}));
}

TEST(SeparatorDragTest, DownwardSwapCarriesTheSecondPanelPastTheNextOne) {
    std::vector<Panel> panels = leftStack();
    // Between the top and the middle panel (y = 200), dragged below the middle one's bottom.
    State state = press(panels, 100, 197);
    ASSERT_EQ(state.list, (std::vector<std::size_t>{0, 1}));
    const DragResult result = dragSeparator(panels, kMetrics, state, 0, 210);
    EXPECT_TRUE(result.swapped);
    EXPECT_FALSE(result.ended);
    EXPECT_EQ(panels[1].fractions, (Fractions{0.0f, 0.5f, 0.3f, 1.0f}));
    EXPECT_EQ(panels[2].fractions, (Fractions{0.0f, 0.25f, 0.3f, 0.5f}));
    EXPECT_EQ(panels[0].fractions, (Fractions{0.0f, 0.0f, 0.3f, 0.25f}));
    EXPECT_EQ(state.list, (std::vector<std::size_t>{2, 1}));
    EXPECT_EQ(result.grabY, 395);
}

}  // namespace
