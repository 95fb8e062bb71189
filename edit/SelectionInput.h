#pragma once
// Edit::SelectionInput: the mouse and keyboard state that the Ctrl-click selection rules read, and the
// pending key-hold target (a control and a code: a virtual-key code such as 17 for Ctrl, or 0x10000)
// whose key release the dispatcher reports to that control. The mouse dispatcher provides it and
// registers with the edit service. Main thread only.

#include <cstdint>

namespace Window {
class WindowMouse;
}

namespace Edit {

class SelectionInput {
public:
    static constexpr std::uint32_t kCtrlKey = 17;
    static constexpr std::uint32_t kFocusRelease = 0x10000;

    virtual ~SelectionInput() = default;

    virtual bool isCtrlDown() const = 0;
    // Shift extends a frame-range selection from its anchor while the cursor moves.
    virtual bool isShiftDown() const = 0;
    // Whether a drag is in progress (the drag threshold was passed).
    virtual bool isDragging() const = 0;
    // Whether the current press is the second press of a double click.
    virtual bool isDoubleClickPress() const = 0;
    // Whether some control has the keyboard focus.
    virtual bool hasFocusControl() const = 0;
    virtual bool hasKeyHoldTarget() const = 0;
    virtual std::uint32_t getKeyHoldCode() const = 0;
    virtual void setKeyHoldTarget(Window::WindowMouse* control, std::uint32_t code) = 0;
};

}  // namespace Edit
