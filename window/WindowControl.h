#pragma once
// The bases of everything drawn inside the program's top-level windows without being a window itself.
//
// Window::WindowControlParent is a container of controls inside a panel or a composite control: its own
// rectangle follows a reference rectangle (shifted by an offset), its controls are clipped to a clip
// rectangle, and it lists (without owning) the controls made in it.
//
// Window::WindowControl is an input object whose rectangle is computed from a relative rectangle against
// its reference rectangle: a negative x or y counts from the far edge, a width or height of 0 or less is
// a distance from the far edge. The clipped part is what the dispatcher hit-tests; the full rectangle
// keeps the real extent for drawing.
//
// Window::WindowControlRenderTarget is a control that draws into the render target of the window it
// lives in: its draw brackets share that window's nesting count, so only the window's outermost bracket
// begins and ends the draw.
//
// The owner of a container is whatever hosts the controls (a panel): Window::WindowControlOwner tells the
// controls their window and that window's render target. Main thread only.

#include <cstdint>
#include <vector>

#include "media/RenderTargetWindow.h"
#include "platform/ui/Window.h"
#include "window/WindowMouse.h"

namespace Window {

class WindowControl;

// Rectangles of the window layer: left, top, width, height in client pixels. Kept as four adjacent i32,
// the layout the dispatcher reads through a pointer.
struct ControlRect {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    const std::int32_t* data() const { return &left; }
    // The same through the rectangle's address, for a base that keeps the pointer while the rectangle
    // is not yet constructed (a standard-layout struct shares its address with its first member).
    static const std::int32_t* dataOf(const ControlRect* rect) { return reinterpret_cast<const std::int32_t*>(rect); }
    friend bool operator==(const ControlRect&, const ControlRect&) = default;
};

// What a container's controls need of the panel that hosts them: the top-level window they are in (the
// panel's floating window when it floats, else the main window) and its render target.
class WindowControlOwner {
public:
    virtual ~WindowControlOwner() = default;
    virtual Platform::Ui::WindowHandle controlWindow() const = 0;
    virtual Media::RenderTargetWindow* controlRenderTarget() const = 0;
};

class WindowControlParent {
public:
    WindowControlParent(WindowControlOwner* owner, const ControlRect* clip, const ControlRect* reference,
                        std::int32_t depth = 200)
        : owner(owner), depth(depth), clip(clip), reference(reference) {}
    WindowControlParent(const WindowControlParent&) = delete;
    WindowControlParent& operator=(const WindowControlParent&) = delete;

    // Lays the container out again: its rectangle is the reference rectangle moved up and left by the
    // offset, then every child's updateLayout and procMove in list order. Draws nothing.
    void procMove();

    WindowControlOwner* owner;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t depth;
    const ControlRect* clip;
    const ControlRect* reference;
    ControlRect rect;
    std::vector<WindowControl*> children;
};

class WindowControl : public WindowMouse {
public:
    // A control of the container, at the relative rectangle (x, y, w, h) against the container's own
    // rectangle, clipped to the container's clip rectangle, one above the container's depth.
    WindowControl(WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // A control inside another control: against the parent's full rectangle, clipped to its clipped one,
    // one above the parent's order, listed in the parent's container.
    WindowControl(WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // Leaves the container's list (every occurrence) and the dispatcher.
    ~WindowControl() override;

    virtual void procPaint() = 0;
    // The rectangle changed (a composite control lays out its children here).
    virtual void procMove() {}
    // The rectangles from the relative rectangle against the reference rectangle (then setRect).
    virtual void updateLayout();
    // Places the control by absolute edges: the full rectangle, and the clipped one within the clip.
    void setRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

    WindowControlParent* container;
    // (Not named rect: the render-target part of a drawing control has a rect of its own.)
    ControlRect controlRect;  // clipped: what input hits
    ControlRect fullRect;     // before clipping: what drawing covers
    std::int32_t x, y, w, h;
    const ControlRect* clip;
    const ControlRect* reference;
};

class WindowControlRenderTarget : public WindowControl, public Media::RenderTarget {
public:
    WindowControlRenderTarget(WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t w,
                              std::int32_t h);
    WindowControlRenderTarget(WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

    // The hosting window's sets; null when the window has no render target.
    Media::RenderTargetWindow::BrushSet* brushSet = nullptr;
    Media::RenderTargetWindow::BitmapSet* bitmapSet = nullptr;

private:
    void bindHost();
};

// Makes the window's render target at its client size and shows every finished frame in the window; a
// failed frame asks the window for a paint. Call once, right after the window is made.
void createWindowRenderTarget(Media::RenderTargetWindow& target, Platform::Ui::WindowHandle window);
// The window's Size message: the target follows the new client size.
void resizeWindowRenderTarget(Media::RenderTargetWindow& target, std::int32_t width, std::int32_t height);

}  // namespace Window
