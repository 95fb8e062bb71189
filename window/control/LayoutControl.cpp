/*
 * Places a control at fractions of its full rectangle and takes it off the mouse service.
 */
#include "window/control/LayoutControl.h"

#include <algorithm>

#include "window/WindowMouseService.h"

namespace Control {

LayoutControl::LayoutControl(Window::WindowControl* parent, float leftFraction, float topFraction, float rightFraction,
                             float bottomFraction)
    : WindowControl(parent, 0, 0, 0, 0),
      leftFraction(leftFraction),
      topFraction(topFraction),
      rightFraction(rightFraction),
      bottomFraction(bottomFraction) {
    if (Window::WindowMouseService* service = dispatcher()) service->detach(this);
    // Within a constructor this runs the version below, even if a derived class overrides it.
    updateLayout();
}

void LayoutControl::updateLayout() {
    // Must come first, as the edges are worked out from the fullRect it leaves.
    WindowControl::updateLayout();
    const std::int32_t x0 = fullRect.left, y0 = fullRect.top;
    const std::int32_t width = std::max(fullRect.width, 0), height = std::max(fullRect.height, 0);
    // Rounds towards zero: a width of 200 from left 10 with fractions 0.25 and 0.75 gives edges 60
    // and 160.
    const auto part = [](std::int32_t size, float fraction) {
        return static_cast<std::int32_t>(static_cast<float>(size) * fraction);
    };
    const std::int32_t left = x0 + part(width, leftFraction), top = y0 + part(height, topFraction);
    // Crossed fractions make an empty rectangle, never a negative size.
    setRect(left, top, std::max(left, x0 + part(width, rightFraction)),
            std::max(top, y0 + part(height, bottomFraction)));
}

}  // namespace Control
