#pragma once
// Control::AreaControl: an invisible area that holds controls of its own. Its controls are placed
// against the area's full rectangle and clipped to its clipped one; place() moves or resizes the area and
// lays them out again. The area takes no input itself and draws nothing
// but its controls. Main thread only.

#include <cstdint>

#include "window/WindowControl.h"

namespace Control {

class AreaControl : public Window::WindowControl {
public:
    AreaControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height);

    // A new relative rectangle: the area and then its controls are laid out again.
    void place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void procMove() override;
    // Every held control paints itself, in list order.
    void procPaint() override;

    Window::WindowControlParent inner;
};

}  // namespace Control
