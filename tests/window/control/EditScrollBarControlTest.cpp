// The scroll bar of a text field, driven by window messages through the dispatcher: the range follows the
// field's text and scrolling, the arrows, the track and the thumb scroll the field, and the field's wheel
// reaches the bar only while the field has the focus.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "ControlFixture.h"
#include "platform/imaging/ImageCodec.h"
#include "system/Timer.h"
#include "window/control/EditControl.h"
#include "window/control/ScrollBarControl.h"

namespace {

using namespace ControlTest;
namespace VK = Platform::Ui::VirtualKey;

// A panel at (10, 10), 220 x 100: the field fills it but for the bar's 16 pixels on the right.
class EditScrollBarControlTest : public Fixture {
public:
    void SetUp() override {
        Fixture::SetUp();
        panel.emplace(&host, &panelRect, &panelRect);
        field.emplace(&*panel, 0, 0, -16, 0);
        bar.emplace(&*panel, &*field, -16, 0, 16, 99);
        panel->procMove();
        lineHeight = static_cast<int>(std::ceil(field->lineHeight()));
    }
    void TearDown() override {
        bar.reset();
        field.reset();
        panel.reset();
        Fixture::TearDown();
    }
    void wheel(int x, int y, int delta) {
        now += 1000;  // the sticky wheel target lapses
        int sx = x, sy = y;
        Ui::clientToScreen(window, sx, sy);
        Ui::sendMessage(window, Message::MouseWheel, Ui::wheelParam(delta, 0), Ui::packPoint(sx, sy));
    }
    // The field focused with lines of text, the caret at the start.
    void fill(int lines) {
        now += 1000;
        click(30, 30);
        std::wstring text;
        for (int i = 0; i < lines; ++i) text += L"line " + std::to_wstring(i) + L"\n";
        field->text = text;
        field->updateTextLayout();
        field->setCursor(0);
        field->updateScroll();
    }

    Window::ControlRect panelRect{10, 10, 220, 100};
    std::optional<Window::WindowControlParent> panel;
    std::optional<Control::EditControl> field;
    std::optional<Control::EditScrollBarControl> bar;
    int lineHeight = 0;
};

TEST_F(EditScrollBarControlTest, BarSpansThePanelAndShowsTheFieldsText) {
    EXPECT_EQ(field->scrollBar, &*bar);
    EXPECT_TRUE(bar->vertical);
    EXPECT_EQ(bar->controlRect, (Window::ControlRect{214, 10, 16, 100}));  // the height given is ignored
    EXPECT_EQ(field->controlRect.width, 204);
    EXPECT_EQ(bar->step, 2 * lineHeight);
    fill(30);
    ASSERT_GT(field->contentHeight, 100);
    EXPECT_EQ(bar->minimum, 0);
    EXPECT_EQ(bar->maximum, std::min(100 / 4, lineHeight) + field->contentHeight);
    EXPECT_EQ(bar->first, 0);
    EXPECT_EQ(bar->last, 92);
    // Ctrl+End scrolls the field itself; the bar follows.
    hold(VK::Control, true);
    key(VK::End);
    hold(VK::Control, false);
    ASSERT_GT(field->scrollY, 0);
    EXPECT_EQ(bar->first, field->scrollY);
    EXPECT_EQ(bar->last, field->scrollY + 92);
    // Deleting the text shrinks the range back to what is visible.
    hold(VK::Control, true);
    chars(u"\x01");  // select all
    hold(VK::Control, false);
    chars(u"\b");
    EXPECT_EQ(field->scrollY, 0);
    EXPECT_EQ(bar->first, 0);
    EXPECT_LE(bar->maximum, 92);
}

TEST_F(EditScrollBarControlTest, ArrowsTrackAndThumbScrollTheField) {
    fill(40);
    // Increment arrow (bottom of the bar): one step; held, it repeats.
    at(Message::MouseMove, 222, 105);
    at(Message::LButtonDown, 222, 105, Ui::MouseLeft);
    EXPECT_EQ(field->scrollY, bar->step);
    System::Timer::timerProc(bar->incrementArrow.repeatTimer.id());
    System::Timer::timerProc(bar->incrementArrow.repeatTimer.id());
    EXPECT_EQ(field->scrollY, 3 * bar->step);
    at(Message::LButtonUp, 222, 105);
    EXPECT_EQ(bar->incrementArrow.repeatTimer.id(), 0u);
    EXPECT_EQ(bar->first, field->scrollY);
    // Decrement arrow (top): one step back.
    click(222, 14);
    EXPECT_EQ(field->scrollY, 2 * bar->step);
    // The track below the thumb: a page on (the old last becomes the first).
    const int oldLast = bar->last;
    click(222, 90);
    EXPECT_EQ(field->scrollY, oldLast);
    // The thumb dragged to the top of the track scrolls back to the start.
    const int thumbY = bar->thumb.rect[1] + bar->thumb.rect[3] / 2;
    at(Message::MouseMove, 222, thumbY);
    at(Message::LButtonDown, 222, thumbY, Ui::MouseLeft);
    at(Message::MouseMove, 222, thumbY - 200, Ui::MouseLeft);
    at(Message::LButtonUp, 222, thumbY - 200);
    EXPECT_EQ(field->scrollY, 0);
    EXPECT_EQ(bar->first, 0);
}

TEST_F(EditScrollBarControlTest, WheelOverTheFieldScrollsOnlyWhileItHasTheFocus) {
    fill(40);
    wheel(60, 50, -120);
    EXPECT_EQ(field->scrollY, bar->step);
    wheel(60, 50, 120);
    EXPECT_EQ(field->scrollY, 0);
    wheel(60, 50, 120);  // already at the start
    EXPECT_EQ(field->scrollY, 0);
    // Focus gone (a click outside the field): the field no longer takes the wheel.
    now += 1000;
    click(300, 150);
    EXPECT_FALSE(field->acceptWheel);
    wheel(60, 50, -120);
    EXPECT_EQ(field->scrollY, 0);
    // The bar itself still takes its own wheel.
    wheel(222, 50, -120);
    EXPECT_EQ(field->scrollY, bar->step);
}

TEST_F(EditScrollBarControlTest, FieldOutlivingItsBarForgetsIt) {
    fill(40);
    bar.reset();
    EXPECT_EQ(field->scrollBar, nullptr);
    hold(VK::Control, true);
    key(VK::End);  // scrolling calls no callback of the bar that is gone
    hold(VK::Control, false);
    EXPECT_GT(field->scrollY, 0);
    wheel(60, 50, 120);
}

// The field and its bar as drawn (with MOBRIX_SCREENSHOT_DIR set the window is written there as
// edit-scroll-bar.png; scripts/dialog-screenshot.sh runs this under Xvfb).
TEST_F(EditScrollBarControlTest, FieldAndBarAreDrawnSideBySide) {
    fill(40);
    hold(VK::Control, true);
    key(VK::End);
    hold(VK::Control, false);
    field->procPaint();
    bar->procPaint();
    // The thumb near the bottom of the track, the arrows' triangles at both ends, the text in the field.
    EXPECT_TRUE(anyPixel(215, 70, 229, 93, kBody));
    EXPECT_FALSE(anyPixel(215, 28, 229, 60, kBody));
    EXPECT_TRUE(anyPixel(214, 10, 230, 26, kBody));
    EXPECT_TRUE(anyPixel(214, 94, 230, 110, kBody));
    EXPECT_TRUE(anyPixel(14, 14, 200, 100, kText));
    if (const char* folder = std::getenv("MOBRIX_SCREENSHOT_DIR")) {
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(window, &width, &height);
        const std::vector<std::uint8_t> png = Platform::Imaging::encodePng(
            reinterpret_cast<const std::uint8_t*>(pixels.data()), std::uint32_t(width), std::uint32_t(height),
            std::size_t(width) * 4, Platform::Imaging::PixelLayout::Bgrx);
        std::ofstream(std::string(folder) + "/edit-scroll-bar.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
}

}  // namespace
