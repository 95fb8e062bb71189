#pragma once
// Window::WindowClientRenderTarget: a panel that draws into the target of the window it is in (the main
// window, or its floating window), sharing that window's nesting count like a control, so that a panel's
// paint inside the window's paint begins and ends the window's draw only once. The target is taken at
// construction: a panel that starts or stops floating is rebuilt. Main thread only.

#include <cstdint>

#include "media/RenderTarget.h"
#include "media/RenderTargetWindow.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"

namespace Window {

class WindowClientRenderTarget : public WindowClient, public Media::RenderTarget {
public:
    WindowClientRenderTarget(const wchar_t* title, const char* configId, const WindowPlacement& placement,
                             std::uint32_t flags);

    // A draw bracket over the panel's client rectangle (coordinates relative to it); nothing is drawn
    // without a target.
    class PaintScope {
    public:
        explicit PaintScope(WindowClientRenderTarget& client);
        bool active() const { return scope_ != nullptr; }

    private:
        std::unique_ptr<DrawScope> scope_;
    };

    // The panel's client rectangle (the drawing part's own rectangle is Media::RenderTarget::rect).
    using WindowClient::rect;

    // The hosting window's sets; null when the window has no render target.
    Media::RenderTargetWindow::BrushSet* brushSet = nullptr;
    Media::RenderTargetWindow::BitmapSet* bitmapSet = nullptr;

private:
    void bindHost();
};

// A panel whose content is one container of controls over its client rectangle: the controls are laid out
// again when the rectangle changes and painted in their order, inside one draw bracket, while the panel
// is shown.
class ControlPanel : public WindowClientRenderTarget {
public:
    using WindowClientRenderTarget::WindowClientRenderTarget;

    void procPaint() override;
    void procMove() override;

protected:
    ControlRect clientRect;
    WindowControlParent container{this, &clientRect, &clientRect};
};

}  // namespace Window
