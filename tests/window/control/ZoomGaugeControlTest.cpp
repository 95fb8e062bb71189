// The zoom gauge: segment geometry, the zoom proposed by presses, drags and the wheel through the
// dispatcher, an owner that feeds the applied zoom back, the lit segments and the tooltip.

#include <vector>

#include "ControlTestHost.h"
#include "window/ToolTips.h"
#include "window/control/ZoomGaugeControl.h"

namespace {

using Control::ZoomGaugeControl;

class ZoomGaugeControlTest : public ControlTest::Host {
protected:
    // A gauge at (10, 10), width x 12; the owner applies each proposal when follow is set.
    ZoomGaugeControl& makeGauge(int width = 260, bool follow = false) {
        gauge.emplace(&container, 10, 10, width, 12);
        gauge->procMove();
        gauge->changeCallback = [this, follow](ZoomGaugeControl& g, Edit::FrameZoom& proposed) {
            proposals.push_back(proposed.zoom);
            if (follow) {
                g.zoom = proposed;
                g.levelIndex = proposed.getLevelIndex();
                g.procPaint();
            }
        };
        return *gauge;
    }
    std::vector<int> take() {
        std::vector<int> taken;
        taken.swap(proposals);
        return taken;
    }
    void TearDown() override {
        gauge.reset();
        Window::ToolTips::hide();
        Host::TearDown();
    }

    std::optional<ZoomGaugeControl> gauge;
    std::vector<int> proposals;
};

TEST_F(ZoomGaugeControlTest, SegmentsShareTheWidthAndAreCentred) {
    struct Case {
        int width, segmentWidth, margin;
    };
    const Case cases[] = {{260, 10, 0}, {300, 11, 7}, {10, 1, -8}};  // never narrower than a pixel
    for (const Case& c : cases) {
        ZoomGaugeControl& g = makeGauge(c.width);
        EXPECT_EQ(g.segmentCount, 26);
        EXPECT_EQ(g.segmentWidth, c.segmentWidth) << c.width;
        EXPECT_EQ(g.leftMargin, c.margin) << c.width;
    }
    EXPECT_EQ(ZoomGaugeControl::levels().size(), 27u);
    EXPECT_EQ(ZoomGaugeControl::levels().front(), 20);
    EXPECT_EQ(ZoomGaugeControl::levels().back(), 100000);
}

TEST_F(ZoomGaugeControlTest, PressProposesTheInterpolatedZoomUnderThePointer) {
    struct Case {
        const char* what;
        int x;  // client
        int zoom;
    };
    const Case cases[] = {
        {"the left margin gives level 1", 10, 30}, {"halfway through segment 0", 15, 35},
        {"a fifth into segment 4", 52, 110},  // 0.8 × 100 + 0.2 × 150
        {"the last segment", 265, 100000},         {"on the right margin of a wider gauge", 268, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeGauge(c.x == 268 ? 262 : 260);
        click(c.x, 15);
        EXPECT_EQ(take(), std::vector<int>{c.zoom});
    }
    // Left of the bar: below the first level, which the limiter clamps; far left the first level.
    ZoomGaugeControl& g = makeGauge();
    g.setZoomFromPosition(-15);
    g.setZoomFromPosition(-100);
    EXPECT_EQ(take(), (std::vector<int>{20, 20}));
}

TEST_F(ZoomGaugeControlTest, DragWhileHeldAndAnOwnerThatFeedsBackProposeEachZoomOnce) {
    ZoomGaugeControl& g = makeGauge(260, true);
    press(15, 15);  // 35
    move(25, 15);   // halfway through segment 1: 45
    move(26, 15);   // 46
    move(26, 16);   // the same zoom again: the owner has shown it already
    move(5, 15);    // just left of the bar while held: below level 1
    release(5, 15);
    move(100, 15);  // not held: nothing
    EXPECT_EQ(take(), (std::vector<int>{35, 45, 46, 25}));
    EXPECT_EQ(g.zoom.zoom, 25);
    EXPECT_EQ(g.levelIndex, 1);
}

// An owner may clear the callback (a timeline going away): presses, drags and the wheel then ask
// nobody and change nothing.
TEST_F(ZoomGaugeControlTest, AnEmptyCallbackIgnoresPressesDragsAndTheWheel) {
    ZoomGaugeControl& g = makeGauge();
    g.changeCallback = nullptr;
    EXPECT_NO_THROW({
        press(15, 15);
        move(100, 15);
        release(100, 15);
        wheel(50, 15, 120);
    });
    EXPECT_FALSE(g.captured);
    EXPECT_EQ(g.zoom.zoom, 10000);
    EXPECT_TRUE(take().empty());
}

TEST_F(ZoomGaugeControlTest, WheelStepsOneLevelFromTheLevelBelow) {
    struct Case {
        int shown, delta, proposed;
    };
    const Case cases[] = {
        {10000, -120, 7500}, {10000, 120, 15000}, {10000, 480, 15000},  // one level per message
        {120, -120, 75},     {120, 120, 150},     {20, -120, 0},        // nothing below the first level
    };
    for (const Case& c : cases) {
        ZoomGaugeControl& g = makeGauge();
        g.zoom.zoom = c.shown;
        wheel(50, 15, c.delta);
        EXPECT_EQ(take(), c.proposed ? std::vector<int>{c.proposed} : std::vector<int>{}) << c.shown << " " << c.delta;
    }
}

TEST_F(ZoomGaugeControlTest, LitSegmentsFollowTheLevelIndexAndTheHover) {
    using namespace ControlTest;
    ZoomGaugeControl& g = makeGauge();
    g.levelIndex = Edit::FrameZoom(10000).getLevelIndex();
    ASSERT_EQ(g.levelIndex, 19);
    g.procPaint();
    EXPECT_EQ(pixel(10 + 185, 15), kZoomGauge);     // segment 18
    EXPECT_EQ(pixel(10 + 195, 15), kZoomGaugeOff);  // segment 19
    EXPECT_EQ(pixel(10 + 189, 15), kBackground);    // the gap after each segment
    EXPECT_EQ(pixel(10 + 185, 11), kBackground);    // above the segments
    move(10 + 100, 15);
    EXPECT_EQ(pixel(10 + 185, 15), kZoomGaugeHover);
    EXPECT_EQ(pixel(10 + 195, 15), kZoomGaugeOffHover);
    send(Platform::Ui::Message::MouseHover, 0, 0);
    EXPECT_TRUE(Window::ToolTips::isVisible());
    EXPECT_EQ(Window::ToolTips::text(), L"レイヤー表示の拡大率を変更");
    EXPECT_LT(Window::ToolTips::time(), 0);
    at(Platform::Ui::Message::MouseLeave, 0, 0);
    EXPECT_EQ(pixel(10 + 185, 15), kZoomGauge);
}

}  // namespace
