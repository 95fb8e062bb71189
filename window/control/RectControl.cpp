/*
 * Paints a rectangle in two optional layers within one draw scope: the brush fill first, then the
 * owner's callback over it.
 */
#include "window/control/RectControl.h"

namespace Control {

void RectControl::procPaint() {
    if (!visible || !target || controlRect.width <= 0 || controlRect.height <= 0) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    if (fillBrush) fillRect(*fillBrush);
    if (paintCallback) paintCallback(*this);
}

}  // namespace Control
