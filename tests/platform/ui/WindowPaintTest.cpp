// Painting and framing of the layer's top-level windows on the offscreen platform: a frame presented outside
// a paint shows only its changed pixels from the kept image without asking the procedure to draw; the
// procedure draws for the first paint, a resize and an explicit repaint. A frameless window sizes itself
// by its border; an owned window keeps its owner in the window system.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"

namespace {

namespace Ui = Platform::Ui;
using Ui::Message;
using Kind = Ui::Testing::MouseEventKind;

constexpr int kWidth = 200, kHeight = 120;

class WindowPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        frame.assign(static_cast<std::size_t>(kWidth) * kHeight, 0xff202020u);
        window = Ui::createWindow({L"paint", {40, 40, kWidth, kHeight}},
                                  [this](Ui::WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) {
                                      if (m == Message::Paint) present();
                                      if (m == Message::LButtonDown) ++presses;
                                      return Ui::defaultWindowProc(w, m, wp, lp);
                                  });
        ASSERT_NE(window, 0u);
        Ui::showWindow(window, Ui::ShowCommand::Normal);
        settle();
    }
    void TearDown() override {
        for (Ui::WindowHandle w : {other, window})
            if (Ui::isWindow(w)) Ui::destroyWindow(w);
        Ui::processPendingMessages();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) Ui::processPendingMessages();
    }
    void present() {
        const Ui::Rect client = Ui::clientRect(window);
        if (client.width != kWidth || client.height != kHeight) {
            frame.assign(static_cast<std::size_t>(client.width) * client.height, 0xff202020u);
        }
        Ui::presentWindowImage(window, reinterpret_cast<const std::uint8_t*>(frame.data()), client.width, client.height,
                               static_cast<std::size_t>(client.width) * 4);
    }
    void fill(int x0, int y0, int x1, int y1, std::uint32_t colour) {
        const int width = Ui::clientRect(window).width;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) frame[static_cast<std::size_t>(y) * width + x] = colour;
    }
    std::uint32_t shown(int x, int y) {
        int w = 0, h = 0;
        const std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(window, &w, &h);
        return pixels.empty() ? 0 : pixels[static_cast<std::size_t>(y) * w + x] & 0xffffffu;
    }

    Ui::WindowHandle window = 0, other = 0;
    std::vector<std::uint32_t> frame;
    int presses = 0;
};

TEST_F(WindowPaintTest, APresentedChangeShowsOnlyItsPixelsWithoutAFullPaint) {
    const Ui::Testing::PaintRecord start = Ui::Testing::paintRecord(window);
    ASSERT_GE(start.procPaints, 1u) << "the first paint draws the window";

    // A caret-like strip: one pixel wide, 14 high.
    fill(30, 10, 31, 24, 0xff00ff00u);
    present();
    settle();
    const Ui::Testing::PaintRecord strip = Ui::Testing::paintRecord(window);
    EXPECT_EQ(strip.procPaints, start.procPaints);
    EXPECT_GT(strip.paints, start.paints);
    EXPECT_EQ(strip.lastArea.x, 30);
    EXPECT_EQ(strip.lastArea.y, 10);
    EXPECT_EQ(strip.lastArea.width, 1);
    EXPECT_EQ(strip.lastArea.height, 14);

    // The same frame again changes nothing: no paint at all.
    present();
    settle();
    EXPECT_EQ(Ui::Testing::paintRecord(window).paints, strip.paints);

    // A grab draws through the procedure and shows what the program drew.
    EXPECT_EQ(shown(30, 12), 0x00ff00u);
    EXPECT_EQ(shown(31, 12), 0x202020u);
}

TEST_F(WindowPaintTest, ARepaintRequestOrAResizeRunsTheProcedure) {
    const std::uint64_t before = Ui::Testing::paintRecord(window).procPaints;
    Ui::invalidateWindow(window);
    settle();
    const std::uint64_t invalidated = Ui::Testing::paintRecord(window).procPaints;
    EXPECT_EQ(invalidated, before + 1);

    Ui::resizeWindow(window, kWidth + 40, kHeight + 20);
    settle();
    EXPECT_GT(Ui::Testing::paintRecord(window).procPaints, invalidated);
    EXPECT_EQ(Ui::clientRect(window).width, kWidth + 40);
}

TEST_F(WindowPaintTest, AFramelessWindowSizesByItsBorderAndAnOwnedWindowKeepsItsOwner) {
    Ui::WindowOptions options;
    options.title = L"frameless";
    options.rect = {300, 200, 160, 100};
    options.minimumWidth = options.minimumHeight = 64;
    options.owner = window;
    options.frameless = true;
    other = Ui::createWindow(options, [this](Ui::WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) {
        if (m == Message::LButtonDown) ++presses;
        return Ui::defaultWindowProc(w, m, wp, lp);
    });
    ASSERT_NE(other, 0u);
    Ui::showWindow(other, Ui::ShowCommand::Normal);
    settle();
    EXPECT_TRUE(Ui::isFrameless(other));
    EXPECT_FALSE(Ui::isFrameless(window));
    EXPECT_EQ(Ui::windowOwner(other), window);
    EXPECT_EQ(Ui::windowOwner(window), 0u);

    // Dragging the bottom-right corner by (30, 20); below the minimum the window stops at it. The press
    // belongs to the frame: the procedure sees none.
    struct Case {
        int dx, dy;
        int width, height;
    };
    const Case cases[] = {{30, 20, 190, 120}, {-200, -200, 64, 64}};
    for (const Case& c : cases) {
        const Ui::Rect start = Ui::windowRect(other);
        const int x = start.width - 2, y = start.height - 2;
        Ui::Testing::sendMouseEvent(other, Kind::Press, x, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(other, Kind::Move, x + c.dx, y + c.dy, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(other, Kind::Release, x + c.dx, y + c.dy, Ui::Testing::LeftButton, 0);
        settle();
        const Ui::Rect now = Ui::windowRect(other);
        EXPECT_EQ(now.width, c.width) << c.dx;
        EXPECT_EQ(now.height, c.height) << c.dy;
        EXPECT_EQ(now.x, start.x);
    }
    EXPECT_EQ(presses, 0);
    // Inside the border a press is the window's own.
    Ui::Testing::sendMouseEvent(other, Kind::Press, 30, 30, Ui::Testing::LeftButton, 0);
    Ui::Testing::sendMouseEvent(other, Kind::Release, 30, 30, Ui::Testing::LeftButton, 0);
    settle();
    EXPECT_EQ(presses, 1);
}

}  // namespace
