// The preview zoom's arithmetic: the wheel's step list, fitting, the zoom button's compounding drag, the
// frame's rectangle with and without scroll bars, the scroll position across zoom changes and the zoom
// menu's list.

#include <gtest/gtest.h>

#include "component/preview/PreviewZoom.h"

namespace {

using namespace Component;

TEST(PreviewZoom, WheelWalksTheStepListFromTheZoomInEffect) {
    struct Case {
        std::int32_t zoom, fit, delta, expected;
        const char* why;
    };
    const Case cases[] = {
        {0, 50, 120, 75, "fit computing to 50 zooms in to the next step"},
        {0, 50, -120, 30, "and out to the step below"},
        {-5, 50, 120, 75, "a stored zoom below 0 reads as fit"},
        {4000, 100, 120, 4000, "the top step holds"},
        {12, 100, -120, 10, "between steps, out goes to the step below"},
        {10, 100, -120, 10, "the bottom step holds"},
        {100, 50, 0, 150, "a zero delta zooms in"},
        {0, 3, 120, 10, "a fit below the list zooms in to its first step"},
        {0, 9000, -120, 4000, "a fit above the list zooms out to its last"},
    };
    for (const Case& c : cases) EXPECT_EQ(wheelPreviewZoom(c.zoom, c.fit, c.delta), c.expected) << c.why;
}

TEST(PreviewZoom, FitAndTheZoomButtonsCompoundingDrag) {
    EXPECT_EQ(fitPreviewZoom(1920, 1080, 960, 720), 50);
    EXPECT_EQ(fitPreviewZoom(1920, 1080, 960, 500), 46);  // the smaller ratio (height)
    EXPECT_EQ(fitPreviewZoom(0, 1080, 960, 720), 100);    // no frame
    struct Case {
        std::int32_t start, fit, dy, expected;
        const char* why;
    };
    const Case cases[] = {
        {0, 50, -2, 51, "two pixels up from fit 50"},
        {0, 50, -200, 135, "1.01^100 x 50 = 135.2"},
        {0, 50, -1, 50, "one pixel is no step yet"},
        {10, 50, 2, 10, "a step down that rounds to nothing still steps, then clamps"},
        {100, 50, 2, 99, "1.01^-1 x 100 rounds back to 100, so the step is forced"},
        {3900, 50, -2000, 4000, "clamped at the top"},
        {4000, 50, -3000, 4000, "so far up that the product passes what an integer holds"},
        {0, 50, -20000, 4000, "from fit, far past an integer"},
        {4000, 50, 20000, 10, "far down"},
    };
    for (const Case& c : cases) EXPECT_EQ(dragPreviewZoom(c.start, c.fit, c.dy), c.expected) << c.why;
}

TEST(PreviewZoom, ImageRectangleAndScrollBars) {
    struct Case {
        std::int32_t zoom, scrollX, scrollY;
        PreviewImageLayout expected;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 90, 960, 630, false, 0, 0}, "fit: 960 x 540 centred vertically"},
        {50, 0, 0, {0, 90, 960, 630, false, 0, 0}, "50 % is the same size, no bars"},
        {25, 0, 0, {240, 225, 720, 495, false, 0, 0}, "smaller than the pane: centred"},
        {300, 2400, 1260, {-2400, -1260, 3360, 1980, true, 5760, 3240}, "300 %: bars, the view where scrolled"},
        {1, 0, 0, {384, 306, 576, 414, false, 0, 0}, "1 % shows at the 10 % floor"},
        {9, 0, 0, {384, 306, 576, 414, false, 0, 0}, "9 % too"},
    };
    for (const Case& c : cases) {
        const PreviewImageLayout got = layoutPreviewImage(1920, 1080, 960, 720, c.zoom, c.scrollX, c.scrollY, 20);
        EXPECT_FLOAT_EQ(got.left, c.expected.left) << c.why;
        EXPECT_FLOAT_EQ(got.top, c.expected.top) << c.why;
        EXPECT_FLOAT_EQ(got.right, c.expected.right) << c.why;
        EXPECT_FLOAT_EQ(got.bottom, c.expected.bottom) << c.why;
        EXPECT_EQ(got.scrollBars, c.expected.scrollBars) << c.why;
        EXPECT_EQ(got.contentWidth, c.expected.contentWidth) << c.why;
        EXPECT_EQ(got.contentHeight, c.expected.contentHeight) << c.why;
    }
    // A frame taller than the pane at fit fills the height, centred across.
    const PreviewImageLayout tall = layoutPreviewImage(100, 400, 300, 200, 0, 0, 0, 20);
    EXPECT_FLOAT_EQ(tall.left, 125);
    EXPECT_FLOAT_EQ(tall.right, 175);
    EXPECT_FLOAT_EQ(tall.bottom, 200);
    // Only one axis overflowing: the bars are shown, and the other axis is centred in the 940 x 700 view
    // beside them.
    const PreviewImageLayout wide = layoutPreviewImage(1920, 270, 960, 720, 100, 100, 999, 20);
    EXPECT_TRUE(wide.scrollBars);
    EXPECT_EQ(wide.pageWidth, 940);
    EXPECT_EQ(wide.pageHeight, 700);
    EXPECT_FLOAT_EQ(wide.left, -100);
    EXPECT_FLOAT_EQ(wide.top, 215);
    EXPECT_TRUE(layoutPreviewImage(0, 0, 960, 720, 0, 0, 0, 20).empty());
}

TEST(PreviewZoom, ScrollPositionStartsCentredAndKeepsTheViewCentreAcrossZooms) {
    PreviewScroll scroll;
    // 300 % of 1920 x 1080 in 960 x 720: centred.
    EXPECT_TRUE(scroll.show(5760, 3240, 960, 720));
    EXPECT_EQ(scroll.x, 2400);
    EXPECT_EQ(scroll.y, 1260);
    EXPECT_FALSE(scroll.show(5760, 3240, 960, 720));  // same content: unchanged
    // Scrolled to the left edge, the view's centre shows frame x 160 (480 / 3); at 400 % it still does.
    EXPECT_TRUE(scroll.scrollTo(0, 1260));
    EXPECT_TRUE(scroll.show(7680, 4320, 960, 720));
    EXPECT_EQ((scroll.x + 480) / 4, 160);
    // The vertical centre stayed in the middle: frame y 540.
    EXPECT_EQ((scroll.y + 360) / 4, 540);
    // Positions are limited to 0 .. content - page.
    EXPECT_TRUE(scroll.scrollTo(-50, 99999));
    EXPECT_EQ(scroll.x, 0);
    EXPECT_EQ(scroll.y, 4320 - 720);
    EXPECT_FALSE(scroll.scrollTo(0, 4320 - 720));
    // A resized pane keeps the relative centre.
    ASSERT_TRUE(scroll.scrollTo(3360, 1800));  // centre at content 3840, 2160: the middle
    scroll.resize(480, 360);
    EXPECT_EQ(scroll.x + 240, 3840);
    EXPECT_EQ(scroll.y + 180, 2160);
    EXPECT_TRUE(scroll.hide());
    EXPECT_FALSE(scroll.shown);
    EXPECT_FALSE(scroll.hide());
}

TEST(PreviewZoom, ZoomMenuListSkipsWhatIsNoWholeNumberOrNegative) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {"0,25,50,100,200", {0, 25, 50, 100, 200}},
        {" 0 , 50 ,x,-10,1.5,,300\r", {0, 50, 300}},
        {"", {}},
        {"99999999999,75", {75}},
    };
    for (const Case& c : cases) EXPECT_EQ(parsePreviewZoomList(c.text), c.expected) << c.text;
}

}  // namespace
