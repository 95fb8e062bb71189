#pragma once
// Control::RectControl: a rectangle filled with a brush, with an optional drawing callback of the owner
// (colour swatches and the like), which draws inside the control's scope (origin at its top-left).

#include <functional>

#include "window/WindowControl.h"

namespace Control {

class RectControl : public Window::WindowControlRenderTarget {
public:
    using WindowControlRenderTarget::WindowControlRenderTarget;

    void procPaint() override;

    const Platform::Draw2d::Brush* fillBrush = nullptr;
    std::function<void(RectControl&)> paintCallback;
};

}  // namespace Control
