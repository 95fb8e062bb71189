#include "component/SliderButtonControl.h"

#include "platform/ui/Input.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"

namespace Component {

void SliderButtonControl::procLeftDown(int x, int y) {
    // Drag positions then count from the press point.
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance())
        dispatcher->beginCapture(x, y, &Window::CursorResource::upDown);
    procPaint();
    dragStartValue = getValue();
    showValueTip();
}

void SliderButtonControl::procMouseDrag(int, int dy) {
    // Up is negative y: two pixels up raise the value by one.
    setValue(dragStartValue, -(dy / 2));
    showValueTip();
}

void SliderButtonControl::procCaptureEnd() {
    Window::ToolTips::hide();
    procPaint();
}

void SliderButtonControl::showValueTip() {
    // Under the button, in screen coordinates; shown until the pointer leaves the spot.
    int x = controlRect.left, y = controlRect.top + controlRect.height;
    Platform::Ui::clientToScreen(window(), x, y);
    Window::ToolTips::show(x, y, getText(), -1);
}

}  // namespace Component
