// The value button dragged up and down through the dispatcher: two pixels a step from the value at the
// press, the value's text in a tooltip under the button while it is held.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "component/SliderButtonControl.h"
#include "window/ToolTips.h"
#include "window/control/ControlFixture.h"

namespace {

using namespace ControlTest;

// A percentage kept in 0 .. 100, as the player's volume button keeps it.
class PercentButton : public Component::SliderButtonControl {
public:
    PercentButton(Window::WindowControlParent* parent, Control::Bitmap* bitmap)
        : SliderButtonControl(parent, 20, 20, 24, 24, bitmap) {}
    std::int32_t getValue() override { return value; }
    std::wstring getText() override { return std::to_wstring(value) + L"%"; }
    void setValue(std::int32_t start, std::int32_t delta) override { value = std::clamp(start + delta, 0, 100); }
    std::int32_t value = 50;
};

class SliderButtonControlTest : public Fixture {};

TEST_F(SliderButtonControlTest, DraggingUpRaisesByOneEveryTwoPixelsFromThePressValue) {
    Control::Bitmap picture;
    picture.generator = [](std::shared_ptr<Platform::Draw2d::Bitmap>* out) {
        Platform::Draw2d::Bitmap::create(4, 4, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, nullptr, 0,
                                         Platform::Draw2d::PixelOrder::Bgra, Platform::Draw2d::AlphaMode::Premultiplied,
                                         out);
    };
    PercentButton button(&*container, &picture);
    Window::ToolTips::hide();
    at(Message::LButtonDown, 30, 30, Ui::MouseLeft);
    EXPECT_TRUE(Window::ToolTips::isVisible());
    EXPECT_EQ(Window::ToolTips::text(), L"50%");
    struct Step {
        int y;
        std::int32_t value;
    };
    // Positions count from the press; the first move passes the drag threshold.
    const Step steps[] = {{20, 55}, {19, 55}, {18, 56}, {30, 50}, {41, 45}, {130, 0}, {-300, 100}};
    for (const Step& s : steps) {
        at(Message::MouseMove, 30, s.y, Ui::MouseLeft);
        EXPECT_EQ(button.value, s.value) << "at y " << s.y;
        EXPECT_EQ(Window::ToolTips::text(), std::to_wstring(s.value) + L"%");
    }
    at(Message::LButtonUp, 30, -300);
    EXPECT_FALSE(Window::ToolTips::isVisible());
    // A new press starts from the value reached.
    at(Message::LButtonDown, 30, 30, Ui::MouseLeft);
    at(Message::MouseMove, 30, 40, Ui::MouseLeft);
    EXPECT_EQ(button.value, 95);
    at(Message::LButtonUp, 30, 40);
}

}  // namespace
