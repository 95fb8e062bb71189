/*
 * Ties an input object to the single dispatcher: construction registers it, destruction removes
 * it, and the hover and capture checks compare it with the dispatcher's own pointers.
 */
#include "window/WindowMouse.h"

#include <cstdlib>

#include "platform/ui/Input.h"
#include "system/Exception.h"
#include "window/WindowMouseService.h"

namespace Window {

WindowMouse::WindowMouse(Platform::Ui::WindowHandle window, const std::int32_t* rectangle, std::int32_t order)
    : dispatcher_(WindowMouseService::instance()), rectangle_(rectangle), order_(order), window_(window) {
    // Checked before attach, because the destructor, and so detach, does not run for an object
    // whose constructor throws.
    if (!dispatcher_) {
        throw System::Exception::fromMessage("Window::WindowMouse::WindowMouse", "the input dispatcher does not exist.",
                                             nullptr);
    }
    dispatcher_->attach(this);
}

WindowMouse::~WindowMouse() { dispatcher_->detach(this); }

int InputRect::centreDistance(int x, int y) const {
    // The halves are integer divisions: left 10 and width 5 put the centre at 12, so x = 15 adds
    // 3.
    return std::abs(left + width / 2 - x) + std::abs(top + height / 2 - y);
}

InputRect WindowMouse::rectangle() const {
    // With zero width and height, contains is false for every point.
    if (!rectangle_) return {};
    return {rectangle_[0], rectangle_[1], rectangle_[2], rectangle_[3]};
}

void WindowMouse::procImeResult(const std::wstring& text) {
    // Characters arrive as UTF-16 units: one outside the basic plane is its surrogate pair.
    for (const wchar_t character : text) {
        const auto code = static_cast<std::uint32_t>(character);
        // Only a wchar_t wider than 16 bits gets here: 0x1F600 becomes 0xD83D, then 0xDE00.
        if (code > 0xFFFF && code <= 0x10FFFF) {
            procChar(static_cast<std::uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
            procChar(static_cast<std::uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            procChar(static_cast<std::uint16_t>(code));
        }
    }
}

void WindowMouse::trackMouseEvent() {
    if (dispatcher_->hoveredObject() == this) Platform::Ui::trackMouseEvent(window_, false);
}

bool WindowMouse::holdsCapture() const { return dispatcher_->isCaptured() && dispatcher_->pressed() == this; }

}  // namespace Window
