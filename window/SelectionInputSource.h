#pragma once
// Window::SelectionInputSource: what the edit service's Ctrl-click selection rules read of the input,
// answered by the dispatcher and the key state of the windows: whether Ctrl or Shift is held, whether the press
// became a drag or is the second press of a double click, whether an object has the keyboard focus, and
// the dispatcher's key-release watch as the pending key-hold target. Without a dispatcher it answers as if
// nothing were pressed or watched. Main thread only.

#include "edit/SelectionInput.h"

namespace Window {

class SelectionInputSource final : public Edit::SelectionInput {
public:
    bool isCtrlDown() const override;
    bool isShiftDown() const override;
    bool isDragging() const override;
    bool isDoubleClickPress() const override;
    bool hasFocusControl() const override;
    bool hasKeyHoldTarget() const override;
    std::uint32_t getKeyHoldCode() const override;
    void setKeyHoldTarget(WindowMouse* control, std::uint32_t code) override;
};

}  // namespace Window
