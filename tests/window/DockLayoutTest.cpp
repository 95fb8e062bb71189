#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "window/DockLayout.h"

namespace {

using namespace Window::DockLayout;

Panel panel(float left, float top, float right, float bottom, std::int32_t area, bool visible = true) {
    return Panel{Fractions{left, top, right, bottom}, area, visible};
}

void expectFractions(const Fractions& actual, const Fractions& expected, const char* what) {
    EXPECT_NEAR(actual.left, expected.left, 1e-5) << what;
    EXPECT_NEAR(actual.top, expected.top, 1e-5) << what;
    EXPECT_NEAR(actual.right, expected.right, 1e-5) << what;
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-5) << what;
}

// The shipped visible placements: explorer and scene list left, object list and setting right, the edit
// preview on top, the timeline at the bottom.
std::vector<Panel> defaultPanels() {
    return {
        panel(0.0f, 0.0f, 0.2f, 0.7f, kLeft),         panel(0.0f, 0.7f, 0.2f, 1.0f, kLeft),
        panel(0.8f, 0.0f, 1.0f, 0.3f, kRight),        panel(0.8f, 0.3f, 1.0f, 0.7f, kRight),
        panel(0.8f, 0.7f, 1.0f, 1.0f, kRight, false),  // colour setting, hidden
        panel(0.2f, 0.0f, 0.8f, 0.7f, kTop),          panel(0.2f, 0.7f, 0.5f, 1.0f, kBottom),
    };
}

TEST(DockLayoutTest, DockedAreaAndPixelRectangles) {
    const Metrics metrics = dockedArea(1282, 800, 5, 24);
    EXPECT_EQ(metrics.width, 1285);
    EXPECT_EQ(metrics.height, 781);

    struct Case {
        Fractions fractions;
        PixelRect expected;
    };
    const Case cases[] = {
        // The whole area: pixels 1 … client width − 2 and 0 … client height − footer − 1.
        {{0.0f, 0.0f, 1.0f, 1.0f}, {1, 0, 1280, 776}},
        {{0.0f, 0.0f, 0.2f, 0.7f}, {1, 0, 252, 541}},  // 257 − 5, trunc(546.7) − 5
        {{0.8f, 0.3f, 1.0f, 0.7f}, {1029, 234, 252, 307}},
        // Narrower than the separator: an empty but placed rectangle.
        {{0.5f, 0.5f, 0.501f, 0.502f}, {643, 390, 0, 0}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panelRect(c.fractions, metrics), c.expected)
            << c.fractions.left << "," << c.fractions.top << "," << c.fractions.right << "," << c.fractions.bottom;
    }
}

TEST(DockLayoutTest, DefaultPlacementsGiveTheShippedAreaShares) {
    // Left and right 0.2 wide, the top 0.7 of the height between them, the bottom the rest; the visible
    // panels of an area fill it (the hidden colour setting leaves the right area to its two).
    std::vector<Panel> panels = defaultPanels();
    normalize(panels);
    expectFractions(panels[0].fractions, {0.0f, 0.0f, 0.2f, 0.7f}, "explorer");
    expectFractions(panels[1].fractions, {0.0f, 0.7f, 0.2f, 1.0f}, "scene list");
    expectFractions(panels[2].fractions, {0.8f, 0.0f, 1.0f, 3.0f / 7.0f}, "object list");
    expectFractions(panels[3].fractions, {0.8f, 3.0f / 7.0f, 1.0f, 1.0f}, "setting");
    expectFractions(panels[4].fractions, {0.8f, 0.7f, 1.0f, 1.0f}, "hidden colour setting keeps its own");
    expectFractions(panels[5].fractions, {0.2f, 0.0f, 0.8f, 0.7f}, "preview");
    expectFractions(panels[6].fractions, {0.2f, 0.7f, 0.8f, 1.0f}, "timeline");
}

TEST(DockLayoutTest, AreasTakeProportionalSharesAndHiddenAreasGiveTheirsAway) {
    // Left area hidden: the right area's 0.2 against the 0.6 of the areas after it gives it a quarter; its
    // two visible panels (0.3 and 0.4 high) share its whole height.
    std::vector<Panel> panels = defaultPanels();
    panels[0].visible = false;
    panels[1].visible = false;
    normalize(panels);
    expectFractions(panels[2].fractions, {0.75f, 0.0f, 1.0f, 3.0f / 7.0f}, "object list");
    expectFractions(panels[3].fractions, {0.75f, 3.0f / 7.0f, 1.0f, 1.0f}, "setting");
    expectFractions(panels[5].fractions, {0.0f, 0.0f, 0.75f, 0.7f}, "preview");
    expectFractions(panels[6].fractions, {0.0f, 0.7f, 0.75f, 1.0f}, "timeline");
    // The hidden ones keep their old fractions.
    expectFractions(panels[0].fractions, {0.0f, 0.0f, 0.2f, 0.7f}, "hidden explorer");

    // Showing the scene list again first squeezes everything else right by its width.
    panels[1].visible = true;
    insert(panels, 1);
    expectFractions(panels[2].fractions, {0.8f, 0.0f, 1.0f, 3.0f / 7.0f}, "object list squeezed");
    expectFractions(panels[5].fractions, {0.2f, 0.0f, 0.8f, 0.7f}, "preview squeezed");
    normalize(panels);
    expectFractions(panels[1].fractions, {0.0f, 0.0f, 0.2f, 1.0f}, "scene list alone on the left");
    expectFractions(panels[5].fractions, {0.2f, 0.0f, 0.8f, 0.7f}, "preview");
}

TEST(DockLayoutTest, NormalizeClampsAndRepairsBadFractions) {
    struct Case {
        Fractions in;
        Fractions expected;
        const char* what;
    };
    const Case cases[] = {
        {{1.0f, 0.0f, 1.0f, 1.0f}, {0.999f, 0.0f, 1.0f, 1.0f}, "left of 1 becomes 0.999"},
        {{-0.5f, -2.0f, 3.0f, 7.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, "outside 0…1"},
        {{0.6f, 0.5f, 0.2f, 0.1f}, {0.6f, 0.5f, 0.6f, 0.5f}, "right and bottom before left and top"},
        {{std::nanf(""), 0.0f, std::nanf(""), 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, "not a number"},
    };
    for (const Case& c : cases) {
        // A hidden panel is clamped too but not laid out, so the clamping shows unchanged.
        std::vector<Panel> panels{Panel{c.in, kLeft, false}};
        normalize(panels);
        expectFractions(panels[0].fractions, c.expected, c.what);
    }
}

TEST(DockLayoutTest, DegenerateAndLonePanelsGetValidPlaces) {
    // A centre panel with no other area takes the whole window.
    std::vector<Panel> centre{panel(0.3f, 0.7f, 0.4f, 1.0f, kCenter)};
    normalize(centre);
    expectFractions(centre[0].fractions, {0.0f, 0.0f, 1.0f, 1.0f}, "centre alone");

    // All-zero fractions count as 0.001 and still get a thin but valid share.
    std::vector<Panel> panels{panel(0.0f, 0.0f, 0.0f, 0.0f, kLeft), panel(0.2f, 0.0f, 1.0f, 1.0f, kCenter)};
    normalize(panels);
    EXPECT_GT(panels[0].fractions.right, 0.0f);
    EXPECT_NEAR(panels[0].fractions.right, 0.001f / 0.801f, 1e-6);
    EXPECT_FLOAT_EQ(panels[0].fractions.bottom, 1.0f);
    EXPECT_FLOAT_EQ(panels[1].fractions.left, panels[0].fractions.right);
}

TEST(DockLayoutTest, PanelsOfOneAreaShareItByTheirSizesInCentreOrder) {
    // Equal centres keep the list order; the sizes 0.2 : 0.6 : 0.2 share the whole height.
    std::vector<Panel> panels{
        panel(0.0f, 0.4f, 0.3f, 0.6f, kLeft),
        panel(0.0f, 0.2f, 0.3f, 0.8f, kLeft),
        panel(0.0f, 0.0f, 0.3f, 0.2f, kLeft),
        panel(0.3f, 0.0f, 1.0f, 1.0f, kCenter),
    };
    normalize(panels);
    expectFractions(panels[2].fractions, {0.0f, 0.0f, 0.3f, 0.2f}, "first by centre");
    expectFractions(panels[0].fractions, {0.0f, 0.2f, 0.3f, 0.4f}, "equal centre, earlier in the list");
    expectFractions(panels[1].fractions, {0.0f, 0.4f, 0.3f, 1.0f}, "equal centre, later");
    // Consecutive panels touch exactly.
    EXPECT_EQ(panels[2].fractions.bottom, panels[0].fractions.top);
    EXPECT_EQ(panels[0].fractions.bottom, panels[1].fractions.top);
}

TEST(DockLayoutTest, InsertIntoAnOccupiedAreaMovesTheOthersAsideAroundIt) {
    // Bottom area 0.2 … 0.8 with two panels; a panel 0.2 wide centred at 0.45 is inserted. k = 0.4 / 0.6.
    std::vector<Panel> panels{
        panel(0.2f, 0.7f, 0.5f, 1.0f, kBottom),
        panel(0.5f, 0.7f, 0.8f, 1.0f, kBottom),
        panel(0.35f, 0.1f, 0.55f, 0.4f, kBottom, false),
    };
    insert(panels, 2);
    const float k = 0.4f / 0.6f;
    expectFractions(panels[0].fractions, {0.2f, 0.7f, 0.2f + 0.3f * k, 1.0f}, "before the centre: towards the start");
    expectFractions(panels[1].fractions, {0.8f - 0.3f * k, 0.7f, 0.8f, 1.0f}, "after it: towards the end");
    // The inserted panel takes the area's cross extent and keeps its own along-axis fractions.
    expectFractions(panels[2].fractions, {0.35f, 0.7f, 0.55f, 1.0f}, "inserted");
    EXPECT_FALSE(panels[2].visible);

    // A panel as wide as the whole area (k = 0) moves nobody.
    std::vector<Panel> wide{panel(0.2f, 0.7f, 0.8f, 1.0f, kBottom), panel(0.0f, 0.0f, 1.0f, 0.5f, kBottom, false)};
    insert(wide, 1);
    expectFractions(wide[0].fractions, {0.2f, 0.7f, 0.8f, 1.0f}, "k = 0");
}

TEST(DockLayoutTest, InsertIntoAnEmptyAreaSqueezesTheOthersAwayFromItsSide) {
    struct Case {
        std::int32_t area;
        Fractions other;     // where a full-window panel ends up when a 0.25-sized one comes in
        Fractions inserted;  // where the one that comes in lies
    };
    const Fractions own{0.1f, 0.1f, 0.35f, 0.35f};
    const Case cases[] = {
        {kLeft, {0.25f, 0.0f, 1.0f, 1.0f}, own},
        {kRight, {0.0f, 0.0f, 0.75f, 1.0f}, own},
        {kTop, {0.0f, 0.25f, 1.0f, 1.0f}, own},
        {kBottom, {0.0f, 0.0f, 1.0f, 0.75f}, own},
        // The centre lies where the others leave room: it opens a gap of its width beside the left area and
        // is as high as that area.
        {kCenter, {0.0f, 0.0f, 0.75f, 1.0f}, {0.75f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        std::vector<Panel> panels{panel(0.0f, 0.0f, 1.0f, 1.0f, c.area == kCenter ? kLeft : kCenter),
                                  panel(own.left, own.top, own.right, own.bottom, c.area, false)};
        insert(panels, 1);
        expectFractions(panels[0].fractions, c.other, "area");
        expectFractions(panels[1].fractions, c.inserted, "inserted");
    }
}

TEST(DockLayoutTest, ACentrePanelThatComesBackGetsItsOwnShareBetweenTheTopAndTheBottom) {
    // Between a 0.2-wide left area and a 0.2-wide right one, top 0.2..0.8 × 0..0.8 and bottom 0.2..0.8 ×
    // 0.8..1 took the whole height while the 0.2-high centre panel was away; it was last laid out wider.
    std::vector<Panel> panels{panel(0.0f, 0.0f, 0.2f, 1.0f, kLeft), panel(0.8f, 0.0f, 1.0f, 1.0f, kRight),
                              panel(0.2f, 0.0f, 0.8f, 0.8f, kTop), panel(0.2f, 0.8f, 0.8f, 1.0f, kBottom),
                              panel(0.0f, 0.6f, 1.0f, 0.8f, kCenter, false)};
    insert(panels, 4);
    panels[4].visible = true;
    normalize(panels);
    // The sides keep their shares; the centre gets its own height back, taken from the top and the bottom.
    expectFractions(panels[0].fractions, {0.0f, 0.0f, 0.2f, 1.0f}, "left");
    expectFractions(panels[1].fractions, {0.8f, 0.0f, 1.0f, 1.0f}, "right");
    expectFractions(panels[2].fractions, {0.2f, 0.0f, 0.8f, 0.64f}, "top");
    expectFractions(panels[4].fractions, {0.2f, 0.64f, 0.8f, 0.84f}, "centre, its own height again");
    expectFractions(panels[3].fractions, {0.2f, 0.84f, 0.8f, 1.0f}, "bottom");
}

TEST(DockLayoutTest, BackgroundOnlyWithoutPanelsAndStripsOnlyWhereAPanelCanLieBeyond) {
    const Metrics metrics{1285, 781, 5};
    const std::vector<DrawOp> background = backgroundOps(metrics, false);
    ASSERT_EQ(background.size(), 2u);
    EXPECT_STREQ(background[0].color, "Background");
    EXPECT_EQ(background[0].kind, DrawOp::Kind::kFill);
    EXPECT_FLOAT_EQ(background[0].right, 1281.0f);
    EXPECT_FLOAT_EQ(background[0].bottom, 776.0f);
    EXPECT_STREQ(background[1].color, "WindowBorder");
    EXPECT_EQ(background[1].kind, DrawOp::Kind::kFrame);
    EXPECT_FLOAT_EQ(background[1].top, -1.0f);
    EXPECT_TRUE(backgroundOps(metrics, true).empty());
    EXPECT_TRUE(separatorOps({}, metrics).empty());

    // A left panel (strip right of it, none below) and one filling the rest (no strips), the first grouped
    // and held by a separator drag.
    const std::vector<DrawnPanel> panels{
        {panelRect({0.0f, 0.0f, 0.2f, 1.0f}, metrics), 20, true},
        {panelRect({0.2f, 0.0f, 1.0f, 1.0f}, metrics), 0, false},
    };
    const std::vector<DrawOp> ops = separatorOps(panels, metrics);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_STREQ(ops[0].color, "WindowSeparator");
    EXPECT_FLOAT_EQ(ops[0].left, 253.0f);
    EXPECT_FLOAT_EQ(ops[0].right, 258.0f);
    EXPECT_FLOAT_EQ(ops[0].top, -20.0f);  // beside the tab strip too
    EXPECT_STREQ(ops[1].color, "BorderFocus");
    EXPECT_FLOAT_EQ(ops[1].top, -21.0f);
    EXPECT_FLOAT_EQ(ops[1].left, 0.0f);
    EXPECT_STREQ(ops[2].color, "WindowBorder");
}

}  // namespace
