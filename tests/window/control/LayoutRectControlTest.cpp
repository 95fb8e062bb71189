// The layout control's fractional rectangle inside its parent, and the rectangle control's fill and
// drawing callback.

#include <algorithm>

#include "ControlTestHost.h"
#include "window/control/LayoutControl.h"
#include "window/control/RectControl.h"

namespace {

using Control::LayoutControl;
using Control::RectControl;

class LayoutRectControlTest : public ControlTest::Host {};

TEST_F(LayoutRectControlTest, LayoutControlTakesItsFractionsOfTheParentAndTakesNoInput) {
    RectControl parent(&container, 10, 20, 101, 50);
    struct Case {
        float left, top, right, bottom;
        Window::ControlRect expected;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 1.0f, 1.0f, {60, 20, 51, 50}},  // 101 × 0.5 truncates to 50
        {0.0f, 0.0f, 0.5f, 0.5f, {10, 20, 50, 25}},
        {0.25f, 0.1f, 0.75f, 0.9f, {35, 25, 50, 40}},
        {0.8f, 0.0f, 0.2f, 1.0f, {90, 20, 0, 50}},  // crossed fractions: empty, not negative
    };
    for (const Case& c : cases) {
        LayoutControl layout(&parent, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(layout.controlRect, c.expected) << c.left << "," << c.right;
        const auto& objects = dispatcher->objects();
        EXPECT_EQ(std::count(objects.begin(), objects.end(), &layout), 0);
    }
    // It follows the parent when the container is laid out again.
    LayoutControl half(&parent, 0.5f, 0.0f, 1.0f, 1.0f);
    parent.w = 201;
    container.procMove();
    EXPECT_EQ(half.controlRect, (Window::ControlRect{110, 20, 101, 50}));
    // Input inside it goes to what lies below.
    EXPECT_EQ(dispatcher->hitTest(window, 150, 30), &parent);
}

TEST_F(LayoutRectControlTest, RectControlFillsAndThenRunsItsCallbackInItsOwnCoordinates) {
    using namespace ControlTest;
    RectControl swatch(&container, 20, 30, 40, 20);
    int calls = 0;
    swatch.procPaint();  // neither brush nor callback: nothing drawn
    EXPECT_EQ(pixel(30, 40), 0u);
    swatch.fillBrush = target.brushSet.ButtonBody.createResource().get();
    swatch.paintCallback = [&](RectControl& control) {
        ++calls;
        control.fillRectangle(0, 0, 5, 5, *target.brushSet.ButtonBodyPress.createResource());
    };
    swatch.procPaint();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pixel(22, 32), kButtonPress);  // the callback's origin is the control's top-left
    EXPECT_EQ(pixel(30, 40), kButtonBody);
    EXPECT_EQ(pixel(59, 49), kButtonBody);
    EXPECT_EQ(pixel(60, 40), 0u);  // nothing outside
    EXPECT_EQ(pixel(30, 50), 0u);
    swatch.visible = false;
    swatch.procPaint();
    EXPECT_EQ(calls, 1);
}

}  // namespace
