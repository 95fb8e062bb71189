#pragma once
// Control::LayoutControl: an invisible control whose rectangle is a fractional part of its parent
// control's rectangle, for placing other controls relative to it. It takes no input and draws nothing.

#include "window/WindowControl.h"

namespace Control {

class LayoutControl : public Window::WindowControl {
public:
    // Fractions of the parent's width (left, right) and height (top, bottom); laid out at once.
    LayoutControl(Window::WindowControl* parent, float leftFraction, float topFraction, float rightFraction,
                  float bottomFraction);

    void procPaint() override {}
    void updateLayout() override;

    float leftFraction;
    float topFraction;
    float rightFraction;
    float bottomFraction;
};

}  // namespace Control
