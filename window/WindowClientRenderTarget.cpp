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

WindowClientRenderTarget::PaintScope::PaintScope(WindowClientRenderTarget& client) {
    if (!client.target) return;
    const std::int32_t* r = client.WindowClient::rect;
    if (r[2] <= 0 || r[3] <= 0) return;
    scope_ = std::make_unique<DrawScope>(client, r[0], r[1], r[0] + r[2], r[1] + r[3], true);
}

}  // namespace Window
