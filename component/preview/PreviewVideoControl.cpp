#include "component/preview/PreviewVideoControl.h"

#include "component/preview/PreviewControl.h"
#include "platform/draw2d/Bitmap.h"
#include "window/control/ControlText.h"

namespace Component {

PreviewVideoControl::PreviewVideoControl(PreviewControl& pane, Window::WindowControlParent* container)
    : WindowControlRenderTarget(container, 0, 0, 0, 0), pane(pane) {}

void PreviewVideoControl::updateAnchors() {}

void PreviewVideoControl::procPaint() {
    if (!visible || !brushSet || !target || controlRect.width < 1 || controlRect.height < 1) return;
    const PreviewImageLayout layout = pane.getImageRect();
    Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top,
                                         controlRect.left + controlRect.width, controlRect.top + controlRect.height,
                                         true);
    origin = {fullRect.left, fullRect.top};
    fillRectangle(0, 0, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height),
                  Control::brushOf(brushSet->OutsideDisplay));
    const auto& bitmap = pane.bitmap();
    if (bitmap && bitmap->width() > 0 && bitmap->height() > 0 && !layout.empty()) {
        const Platform::Draw2d::Interpolation interpolation = pane.zoom >= 100
                                                                  ? Platform::Draw2d::Interpolation::NearestNeighbor
                                                                  : Platform::Draw2d::Interpolation::BoxAverage;
        const Platform::Draw2d::Rect destination{layout.left + origin.x, layout.top + origin.y,
                                                 layout.right + origin.x, layout.bottom + origin.y};
        target->drawBitmap(*bitmap, &destination, 1.0f, interpolation);
    }
    const float rect[4] = {layout.left, layout.top, layout.right, layout.bottom};
    if (rect[0] != imageRect[0] || rect[1] != imageRect[1] || rect[2] != imageRect[2] || rect[3] != imageRect[3]) {
        for (int i = 0; i < 4; ++i) imageRect[i] = rect[i];
        updateAnchors();
    }
}

}  // namespace Component
