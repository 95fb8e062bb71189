// Control placement against a reference rectangle, clipping, container relayout, removal, and the shared
// draw bracket of controls in one window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "media/Direct2DService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "window/WindowControl.h"
#include "window/WindowMouseService.h"

namespace {

using Window::ControlRect;

class Probe : public Window::WindowControl {
public:
    using WindowControl::WindowControl;
    void procPaint() override {}
    void procMove() override { ++moves; }
    void procLeftDown(int x, int y) override { presses.push_back(std::to_string(x) + "," + std::to_string(y)); }
    int moves = 0;
    std::vector<std::string> presses;  // "x,y" relative to the clipped rectangle
};

struct Host : Window::WindowControlOwner {
    Platform::Ui::WindowHandle controlWindow() const override { return window; }
    Media::RenderTargetWindow* controlRenderTarget() const override { return target; }
    Platform::Ui::WindowHandle window = 7;
    Media::RenderTargetWindow* target = nullptr;
};

class WindowControlTest : public ::testing::Test {
protected:
    Window::WindowMouseService dispatcher;
    Host host;
    ControlRect panel{0, 0, 300, 100};
    ControlRect clip{0, 0, 300, 100};
    ControlRect wide{-1000, -1000, 3000, 3000};  // a clip that cuts nothing
    Window::WindowControlParent container{&host, &clip, &panel};
    void SetUp() override { container.procMove(); }
};

TEST_F(WindowControlTest, RelativeRectangleAgainstTheReference) {
    struct Case {
        std::int32_t x, y, w, h;
        ControlRect reference, expected;
    };
    const Case cases[] = {
        {-20, 0, 20, 0, {0, 0, 300, 100}, {280, 0, 20, 100}},     // from the right edge, full height
        {10, 10, 0, 0, {0, 0, 300, 100}, {10, 10, 290, 90}},      // to the far edges
        {10, 10, -10, -10, {0, 0, 300, 100}, {10, 10, 280, 80}},  // 10 pixels short of them
        {5, -30, 40, 20, {50, 20, 300, 100}, {55, 90, 40, 20}},   // from the bottom, reference moved
        {400, 0, -10, 10, {0, 0, 300, 100}, {400, 0, 0, 10}},     // narrower than the offset: width 0
        {0, 50, 10, -80, {0, 0, 300, 100}, {0, 50, 10, 0}},       // bottom above top: height 0
        {-1, -1, 1, 1, {0, 0, 300, 100}, {299, 99, 1, 1}},        // the smallest far-edge offset and size
        {0, 0, 1, 1, {20, 30, 300, 100}, {20, 30, 1, 1}},         // an offset of 0 is the near edge
        {0, 0, -299, -99, {0, 0, 300, 100}, {0, 0, 1, 1}},        // one pixel short of meeting the left edge
        {0, 0, -300, -100, {0, 0, 300, 100}, {0, 0, 0, 0}},       // meets it: empty
    };
    container.clip = &wide;
    for (const Case& c : cases) {
        panel = c.reference;
        container.procMove();
        Probe probe(&container, c.x, c.y, c.w, c.h);
        EXPECT_EQ(probe.fullRect, c.expected) << c.x << "," << c.y << "," << c.w << "," << c.h;
        EXPECT_EQ(probe.controlRect, c.expected);
    }
}

TEST_F(WindowControlTest, ClippedRectangleIsWhatInputHits) {
    struct Case {
        std::int32_t left, top, right, bottom;
        ControlRect clipped;
    };
    const Case cases[] = {
        {-10, -10, 20, 20, {0, 0, 20, 20}},      // partly outside at the top left
        {290, 90, 330, 130, {290, 90, 10, 10}},  // partly outside at the bottom right
        {400, 10, 450, 20, {300, 10, 0, 10}},    // wholly outside: nothing to hit
        {10, 10, 20, 20, {10, 10, 10, 10}},      // inside
    };
    Probe probe(&container, 0, 0, 1, 1);
    for (const Case& c : cases) {
        probe.setRect(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(probe.controlRect, c.clipped) << c.left << "," << c.top;
        EXPECT_EQ(probe.rectangle(),
                  (Window::InputRect{c.clipped.left, c.clipped.top, c.clipped.width, c.clipped.height}));
        EXPECT_EQ(probe.fullRect, (ControlRect{c.left, c.top, c.right - c.left, c.bottom - c.top}));
    }
}

TEST_F(WindowControlTest, ContainerOffsetMovesChildrenAndRelayoutCallsTheirMove) {
    Probe top(&container, 0, 0, 0, 30);
    Probe low(&container, 0, 60, 0, 30);
    EXPECT_EQ(top.order(), 201);
    EXPECT_EQ(top.window(), 7u);
    container.offsetY = 50;
    container.procMove();
    EXPECT_EQ(container.rect, (ControlRect{0, -50, 300, 100}));
    EXPECT_EQ(top.fullRect, (ControlRect{0, -50, 300, 30}));
    EXPECT_EQ(top.controlRect.height, 0);  // above the clip
    EXPECT_EQ(low.controlRect, (ControlRect{0, 10, 300, 30}));
    EXPECT_EQ(top.moves, 1);
    EXPECT_EQ(low.moves, 1);
}

TEST_F(WindowControlTest, ChildControlFollowsItsParentAndEveryListingGoes) {
    auto parent = std::make_unique<Probe>(&container, 100, 0, 100, 50);
    {
        Probe child(parent.get(), -10, 0, 20, 0);  // sticks out of the parent's right edge
        EXPECT_EQ(child.order(), parent->order() + 1);
        EXPECT_EQ(child.fullRect, (ControlRect{190, 0, 20, 50}));
        EXPECT_EQ(child.controlRect, (ControlRect{190, 0, 10, 50}));
        container.children.push_back(&child);  // listed twice
        EXPECT_EQ(container.children.size(), 3u);
    }
    EXPECT_EQ(container.children, std::vector<Window::WindowControl*>{parent.get()});
    parent.reset();
    EXPECT_TRUE(container.children.empty());
    EXPECT_TRUE(dispatcher.objects().empty());
}

// Presses from the window system reach a control only in its visible part, with coordinates from the
// visible part's corner, and follow the control when its container is laid out again.
TEST_F(WindowControlTest, RealPressesHitOnlyTheVisiblePart) {
    namespace Ui = Platform::Ui;
    namespace T = Ui::Testing;
    ASSERT_TRUE(Ui::ensureApplication());
    const Ui::WindowHandle window =
        Ui::createWindow({L"controls", {0, 0, 400, 200}},
                         [this](Ui::WindowHandle w, Ui::Message m, std::uintptr_t wp, std::intptr_t lp) {
                             return dispatcher.procMessage(w, m, wp, lp) ? 0 : Ui::defaultWindowProc(w, m, wp, lp);
                         });
    ASSERT_NE(window, 0u);
    host.window = window;
    Probe probe(&container, 250, 50, 100, 100);  // reaches 50 pixels past the clip's right and bottom edges
    ASSERT_EQ(probe.controlRect, (ControlRect{250, 50, 50, 50}));
    const auto press = [&](int x, int y) {
        T::sendMouseEvent(window, T::MouseEventKind::Move, x, y, T::NoButton, 0);
        T::sendMouseEvent(window, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        T::sendMouseEvent(window, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
        Ui::processPendingMessages();
    };
    press(260, 60);   // visible
    press(320, 60);   // inside the full rectangle, right of the clip
    press(260, 120);  // below the clip
    EXPECT_EQ(probe.presses, std::vector<std::string>{"10,10"});

    // Shifted 30 pixels up with its container: the visible part grows downwards to the clip's bottom.
    container.offsetY = 30;
    container.procMove();
    probe.presses.clear();
    press(260, 25);
    press(260, 95);
    press(260, 15);  // above the control now
    EXPECT_EQ(probe.presses, (std::vector<std::string>{"10,5", "10,75"}));
    Ui::destroyWindow(window);
    Ui::processPendingMessages();
}

class Painter : public Window::WindowControlRenderTarget {
public:
    using WindowControlRenderTarget::WindowControlRenderTarget;
    void procPaint() override {
        DrawScope scope(*this, fullRect.left, fullRect.top, fullRect.left + fullRect.width,
                        fullRect.top + fullRect.height, true);
        fillRect(*Platform::Draw2d::SolidColorBrush::create({1, 1, 1, 1}));
    }
};

TEST_F(WindowControlTest, ControlsDrawInsideTheWindowsOneBracket) {
    Media::Direct2DService direct2d;
    Media::RenderTargetWindow window;
    int presents = 0;
    window.createRenderTarget(
        7, 300, 100, {[&](const Platform::Draw2d::Bitmap&, const Platform::Draw2d::Rect&) { ++presents; }, {}});
    host.target = &window;
    Painter a(&container, 0, 0, 10, 10), b(&container, 20, 0, 10, 10);
    EXPECT_EQ(a.brushSet, &window.brushSet);
    {
        Media::RenderTarget::DrawScope all(window, 0, 0, 300, 100, true);
        a.procPaint();
        b.procPaint();
        EXPECT_EQ(presents, 0);
        EXPECT_EQ(window.drawCount, 1u);
    }
    EXPECT_EQ(presents, 1);
    const auto& pixels = *window.windowTarget()->target();
    EXPECT_EQ(pixels.pixels()[3], 255);           // inside a
    EXPECT_EQ(pixels.pixels()[15 * 4 + 3], 0);    // between the two
    EXPECT_EQ(pixels.pixels()[25 * 4 + 3], 255);  // inside b
}

}  // namespace
