#pragma once
// Window::WindowMouse: an object that takes mouse and keyboard input inside one of the program's own
// windows. It has a rectangle in client pixels of its window (owned by the derived object, read at every
// message), a stacking order and state flags; the single dispatcher, Window::WindowMouseService, finds
// the target of each message and calls one of the operations below with object coordinates (client
// coordinates minus the rectangle's left and top unless said otherwise).
//
// Objects register with the dispatcher when constructed and leave it when destroyed, so the dispatcher
// must exist before the first object and outlive the last one. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace Window {

class WindowMouseService;

namespace DropTarget {
// The files of a drag over one of the program's windows (filled by the window's drop target).
struct DropData {
    std::vector<std::wstring> files;
    int x = 0;  // pointer position, screen coordinates
    int y = 0;
    bool accepted = false;  // set by the dispatcher when the target object took the drag or the drop
    bool locked = false;    // passed the input lock: only an object that acceptLockedFileDrop may take it
};
}  // namespace DropTarget

// What the dispatcher hands to procFocusIme: whether the input method is attached and to which window.
struct ImeAttachment {
    bool attached = false;
    Platform::Ui::WindowHandle window = 0;
};

// An input object's rectangle in client pixels of its window.
struct InputRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool contains(int x, int y) const { return left <= x && x < left + width && top <= y && y < top + height; }
    // How far the centre lies from the point: |dx| + |dy|.
    int centreDistance(int x, int y) const;
    friend bool operator==(const InputRect&, const InputRect&) = default;
};

class WindowMouse {
public:
    // Registers with the dispatcher (Window::WindowMouseService::instance(), which must exist).
    // rectangle points at four values left, top, width, height that the derived object owns.
    WindowMouse(Platform::Ui::WindowHandle window, const std::int32_t* rectangle, std::int32_t order);
    // Leaves the dispatcher (detach): nothing of the dispatcher refers to the object afterwards.
    virtual ~WindowMouse();
    WindowMouse(const WindowMouse&) = delete;
    WindowMouse& operator=(const WindowMouse&) = delete;

    virtual void procMouseMove(int /*x*/, int /*y*/) {}
    virtual void procMouseDrag(int /*x*/, int /*y*/) {}  // relative to the drag origin
    virtual void procCaptureCancel() {}
    virtual bool procCaptureKey(std::uint32_t /*virtualKey*/) { return false; }
    virtual void procKeyRelease() {}
    virtual void procLeftDown(int /*x*/, int /*y*/) {}
    virtual void procLeftUp(int /*x*/, int /*y*/) {}
    virtual void procRightDown(int /*x*/, int /*y*/) {}
    virtual void procRightUp(int /*x*/, int /*y*/) {}
    virtual void procMiddleDown(int /*x*/, int /*y*/) {}
    virtual void procMiddleUp(int /*x*/, int /*y*/) {}
    virtual void procMouseEnter() {}
    virtual void procMouseLeave() {}
    virtual void procCaptureEnd() {}
    virtual void procMouseWheel(int /*x*/, int /*y*/, std::int32_t /*delta*/) {}
    virtual bool isWheelEnabled() { return true; }
    virtual bool procKeyDown(std::uint32_t /*virtualKey*/) { return false; }
    virtual bool procChar(std::uint16_t /*unit*/) { return false; }
    // Passes each UTF-16 unit of the finished composition to procChar, in order.
    virtual void procImeResult(const std::wstring& text);
    // The composition being typed changed (empty: it ended); the object shows it at its caret.
    virtual void procImeComposition(const std::wstring& /*text*/) {}
    virtual void procFocusLost() {}
    virtual void procContextMenu(int /*x*/, int /*y*/) {}
    virtual bool procFocusIme(ImeAttachment* /*attachment*/) { return false; }
    virtual bool procDragOver(int /*x*/, int /*y*/, DropTarget::DropData* /*data*/) { return false; }
    virtual bool procDrop(int /*x*/, int /*y*/, DropTarget::DropData* /*data*/) { return false; }
    virtual void procDragLeave() {}
    // The colour pick this object started has ended: red, green, blue, or null when it was cancelled.
    virtual void procColorPick(const std::uint8_t* /*rgb*/) {}
    virtual void procMouseHover() {}

    // Asks again for hover and leave notifications when this object is the hovered one.
    void trackMouseEvent();
    // Whether this object is the pressed object while the dispatcher holds the capture for it.
    bool holdsCapture() const;

    Platform::Ui::WindowHandle window() const { return window_; }
    // The rectangle as it is now (the derived object may move it at any time); empty without one.
    InputRect rectangle() const;
    std::int32_t order() const { return order_; }
    WindowMouseService* dispatcher() const { return dispatcher_; }

    bool captured = false;
    bool hovered = false;
    bool focused = false;
    bool enabled = true;
    bool visible = true;
    bool acceptContextMenu = false;
    bool acceptRightButton = false;
    // Also gets procRightDown while it holds the capture of its own press (the left button held on it),
    // so that it can hand the right press on to another object; every other captured object ignores it.
    bool acceptRightButtonWhileCaptured = false;
    bool acceptMiddleButton = false;
    bool acceptWheel = false;
    bool acceptFileDrop = false;
    // Also takes the drags that pass the input lock of an export (Window::WindowService::lockedDropPasses).
    bool acceptLockedFileDrop = false;

protected:
    // A derived object may point the input at another rectangle (a control at its clipped one), change
    // its order or move to another window (a panel that starts or stops floating).
    void setRectangle(const std::int32_t* rectangle) { rectangle_ = rectangle; }
    void setOrder(std::int32_t order) { order_ = order; }
    void setWindow(Platform::Ui::WindowHandle window) { window_ = window; }

private:
    WindowMouseService* dispatcher_;
    const std::int32_t* rectangle_;
    std::int32_t order_;
    Platform::Ui::WindowHandle window_;
};

}  // namespace Window
