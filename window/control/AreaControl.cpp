#include "window/control/AreaControl.h"

#include "window/WindowMouseService.h"

namespace Control {

AreaControl::AreaControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height)
    : WindowControl(parent, x, y, width, height), inner(parent->owner, &controlRect, &fullRect, order()) {
    if (Window::WindowMouseService* service = Window::WindowMouseService::instance()) service->detach(this);
    inner.procMove();
}

void AreaControl::place(std::int32_t newX, std::int32_t newY, std::int32_t width, std::int32_t height) {
    x = newX;
    y = newY;
    w = width;
    h = height;
    updateLayout();
    inner.procMove();
}

void AreaControl::procMove() { inner.procMove(); }

void AreaControl::procPaint() {
    if (!visible) return;
    for (Window::WindowControl* child : inner.children) child->procPaint();
}

}  // namespace Control
