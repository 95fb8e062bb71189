#pragma once
// Component::SliderButtonControl: a bitmap button whose value is dragged up and down. A left press takes
// the mouse with the up-down cursor and shows the value's text in a tooltip under the button; dragging
// up by two pixels raises the value by one (down lowers it), and the tooltip follows. What the value is
// belongs to the derived button (the player's volume is one): it reads it, words it and stores a new one.
// Main thread only.

#include <cstdint>
#include <string>

#include "window/control/ButtonControl.h"

namespace Component {

class SliderButtonControl : public Control::BitmapButtonControl {
public:
    using BitmapButtonControl::BitmapButtonControl;

    void procLeftDown(int x, int y) override;
    void procMouseDrag(int x, int y) override;
    void procCaptureEnd() override;

    virtual std::int32_t getValue() = 0;
    virtual std::wstring getText() = 0;
    // The value at the press moved by delta (the derived button limits it).
    virtual void setValue(std::int32_t start, std::int32_t delta) = 0;

    std::int32_t dragStartValue = 0;

private:
    void showValueTip();
};

}  // namespace Component
