/*
 * Ties a panel to the render target of its hosting window and brackets its painting there. A
 * control panel paints its container's children inside one such bracket, and on a move it lays the
 * container out again.
 */
#include "window/WindowClientRenderTarget.h"

#include <memory>

namespace Window {

WindowClientRenderTarget::WindowClientRenderTarget(const wchar_t* title, const char* configId,
                                                   const WindowPlacement& placement, std::uint32_t flags)
    : WindowClient(title, configId, placement, flags),
      Media::RenderTarget(static_cast<Platform::Draw2d::RenderTarget*>(nullptr)) {
    bindHost();
}

void WindowClientRenderTarget::bindHost() {
    if (Media::RenderTargetWindow* host = controlRenderTarget()) {
        target = host->target;
        root = host;
        brushSet = &host->brushSet;
        bitmapSet = &host->bitmapSet;
    }
}

// The bracket takes edges, so rect 10, 20, 100, 50 becomes 10, 20, 110, 70. A zero-sized panel, as
// a hidden one is, leaves scope_ null.
WindowClientRenderTarget::PaintScope::PaintScope(WindowClientRenderTarget& client) {
    if (!client.target) return;
    const std::int32_t* r = client.WindowClient::rect;
    if (r[2] <= 0 || r[3] <= 0) return;
    scope_ = std::make_unique<DrawScope>(client, r[0], r[1], r[0] + r[2], r[1] + r[3], true);
}

void ControlPanel::procPaint() {
    if (isHidden()) return;
    PaintScope scope(*this);
    if (!scope.active()) return;
    // A copy: a control may add or remove controls while it paints.
    for (WindowControl* child : std::vector<WindowControl*>(container.children)) child->procPaint();
}

void ControlPanel::procMove() {
    // Copy first: the container reads clientRect through its clip and reference pointers.
    clientRect = {rect[0], rect[1], rect[2], rect[3]};
    container.procMove();
}

}  // namespace Window
