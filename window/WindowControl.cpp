/*
 * Computes where controls sit and which part of them takes input, and connects drawing controls
 * and whole windows to their render targets. A container derives its rectangle from a reference,
 * then each child resolves its relative rectangle against the container or a parent control and
 * clips the result. Controls hold pointers to those rectangles rather than copies, so a layout
 * pass must refresh the outer rectangles before the inner ones. The list order provides this,
 * because a control enters the list when it is constructed and so before any control made inside
 * it.
 */
#include "window/WindowControl.h"

#include <algorithm>

#include "system/Exception.h"

namespace Window {

namespace {

Platform::Ui::WindowHandle windowOf(const WindowControlParent* container) {
    return container && container->owner ? container->owner->controlWindow() : 0;
}

Media::RenderTargetWindow* hostOf(const WindowControlParent* container) {
    return container && container->owner ? container->owner->controlRenderTarget() : nullptr;
}

// Stands in for a missing clip rectangle: clamping to it gives a clipped size of 0 by 0, while
// fullRect keeps its extent.
const ControlRect kEmpty;

}  // namespace

void WindowControlParent::procMove() {
    if (reference) rect = {reference->left - offsetX, reference->top - offsetY, reference->width, reference->height};
    // A copy: a child's procMove may not add or remove controls of this container, but stay safe if it does.
    const std::vector<WindowControl*> list = children;
    // Each child finishes its own rectangles before the next one starts, so a nested control later
    // in the list reads its parent's new fullRect and controlRect.
    for (WindowControl* child : list) {
        child->updateLayout();
        child->procMove();
    }
}

// The WindowMouse base receives the address of controlRect before that member is constructed,
// which is why dataOf is used here. The clip and reference rectangles are kept by pointer and must
// outlive the control.
WindowControl::WindowControl(WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t w,
                             std::int32_t h)
    : WindowMouse(windowOf(container), ControlRect::dataOf(&controlRect), container->depth + 1),
      container(container),
      x(x),
      y(y),
      w(w),
      h(h),
      clip(container->clip ? container->clip : &kEmpty),
      reference(&container->rect) {
    container->children.push_back(this);
    // Inside a constructor this runs WindowControl's own updateLayout, not a derived override. An
    // override takes effect at the container's next procMove.
    updateLayout();
}

// The parent must outlive this control, which points at the parent's two rectangles. Placement
// uses the unclipped one, so a partly hidden parent does not shift or shrink its children.
WindowControl::WindowControl(WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
    : WindowMouse(windowOf(parent->container), ControlRect::dataOf(&controlRect), parent->order() + 1),
      container(parent->container),
      x(x),
      y(y),
      w(w),
      h(h),
      clip(&parent->controlRect),
      reference(&parent->fullRect) {
    container->children.push_back(this);
    updateLayout();
}

// Reads the container, so the container must still exist when its controls are destroyed.
WindowControl::~WindowControl() {
    std::vector<WindowControl*>& list = container->children;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// With a reference at left 100 and width 300, x = -50 and w = 0 give left 350 and right 400; x =
// 10 and w = -20 give 110 and 380. If the far edge would fall before the near one, the size
// becomes 0 instead of negative.
void WindowControl::updateLayout() {
    const ControlRect& r = *reference;
    const std::int32_t left = r.left + x + (x < 0 ? r.width : 0);
    const std::int32_t top = r.top + y + (y < 0 ? r.height : 0);
    const std::int32_t right = w >= 1 ? left + w : r.left + r.width + w;
    const std::int32_t bottom = h >= 1 ? top + h : r.top + r.height + h;
    setRect(left, top, std::max(left, right), std::max(top, bottom));
}

void WindowControl::setRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    fullRect = {left, top, right - left, bottom - top};
    const ControlRect& c = *clip;
    // A clip from 100 to 300 cuts a control spanning 250 to 350 down to left 250, width 50; one
    // spanning 400 to 450 collapses to width 0 at 300. The inner max keeps the upper bound from
    // dropping below the lower, which std::clamp requires.
    const auto clampX = [&](std::int32_t v) { return std::clamp(v, c.left, c.left + std::max(c.width, 0)); };
    const auto clampY = [&](std::int32_t v) { return std::clamp(v, c.top, c.top + std::max(c.height, 0)); };
    const std::int32_t clippedLeft = clampX(left), clippedTop = clampY(top);
    controlRect = {clippedLeft, clippedTop, clampX(right) - clippedLeft, clampY(bottom) - clippedTop};
}

WindowControlRenderTarget::WindowControlRenderTarget(WindowControlParent* container, std::int32_t x, std::int32_t y,
                                                     std::int32_t w, std::int32_t h)
    : WindowControl(container, x, y, w, h), Media::RenderTarget(static_cast<Platform::Draw2d::RenderTarget*>(nullptr)) {
    bindHost();
}

WindowControlRenderTarget::WindowControlRenderTarget(WindowControl* parent, std::int32_t x, std::int32_t y,
                                                     std::int32_t w, std::int32_t h)
    : WindowControl(parent, x, y, w, h), Media::RenderTarget(static_cast<Platform::Draw2d::RenderTarget*>(nullptr)) {
    bindHost();
}

void WindowControlRenderTarget::bindHost() {
    // The window and its target are taken now: a panel that starts or stops floating rebuilds its controls.
    if (Media::RenderTargetWindow* host = hostOf(container)) {
        // Without a host these lines are skipped and target keeps the null given by the
        // constructor.
        target = host->target;
        root = host;
        brushSet = &host->brushSet;
        bitmapSet = &host->bitmapSet;
    }
}

void createWindowRenderTarget(Media::RenderTargetWindow& target, Platform::Ui::WindowHandle window) {
    const Platform::Ui::Rect client = Platform::Ui::clientRect(window);
    Media::RenderTargetWindow::WindowLink link;
    link.present = [window](const Platform::Draw2d::Bitmap& frame, const Platform::Draw2d::Rect& drawn) {
        // Only the drawn part can differ from the frame before: the window compares no more than it.
        const Platform::Ui::Rect changed{static_cast<int>(drawn.left), static_cast<int>(drawn.top),
                                         static_cast<int>(drawn.width()), static_cast<int>(drawn.height())};
        Platform::Ui::presentWindowImage(window, frame.pixels(), static_cast<int>(frame.width()),
                                         static_cast<int>(frame.height()), frame.stride(), &changed);
    };
    link.repaint = [window] { Platform::Ui::invalidateWindow(window); };
    // An empty client area still gets a target of 1 by 1 pixel; resizing applies the same minimum.
    target.createRenderTarget(window, static_cast<std::uint32_t>(std::max(client.width, 1)),
                              static_cast<std::uint32_t>(std::max(client.height, 1)), std::move(link));
}

void resizeWindowRenderTarget(Media::RenderTargetWindow& target, std::int32_t width, std::int32_t height) {
    target.resize(static_cast<std::uint32_t>(std::max(width, 1)), static_cast<std::uint32_t>(std::max(height, 1)));
}

}  // namespace Window
