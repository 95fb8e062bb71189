#include "window/WindowMouse.h"

#include "platform/ui/Input.h"
#include "system/Exception.h"
#include "window/WindowMouseService.h"

namespace Window {

WindowMouse::WindowMouse(Platform::Ui::WindowHandle window, const std::int32_t* rectangle, std::int32_t order)
    : dispatcher_(WindowMouseService::instance()), rectangle_(rectangle), order_(order), window_(window) {
    if (!dispatcher_) {
        throw System::Exception::fromMessage("Window::WindowMouse::WindowMouse", "the input dispatcher does not exist.",
                                             nullptr);
    }
    dispatcher_->attach(this);
}

WindowMouse::~WindowMouse() { dispatcher_->detach(this); }

void WindowMouse::procImeResult(const std::wstring& text) {
    for (const wchar_t unit : text) procChar(static_cast<std::uint16_t>(unit));
}

void WindowMouse::trackMouseEvent() {
    if (dispatcher_->hoveredObject() == this) Platform::Ui::trackMouseEvent(window_, false);
}

bool WindowMouse::holdsCapture() const { return dispatcher_->isCaptured() && dispatcher_->pressed() == this; }

}  // namespace Window
