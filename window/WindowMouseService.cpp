#include "window/WindowMouseService.h"

#include <algorithm>

#include "system/Exception.h"
#include "window/WindowMouse.h"

namespace Window {

namespace {
WindowMouseService* theDispatcher = nullptr;
}

WindowMouseService::WindowMouseService() {
    if (theDispatcher) {
        throw System::Exception::fromMessage("Window::WindowMouseService::WindowMouseService",
                                             "the input dispatcher exists already.", nullptr);
    }
    theDispatcher = this;
}

WindowMouseService::~WindowMouseService() {
    if (theDispatcher == this) theDispatcher = nullptr;
}

WindowMouseService* WindowMouseService::instance() { return theDispatcher; }

void WindowMouseService::attach(WindowMouse* object) { objects_.push_back(object); }

void WindowMouseService::detach(WindowMouse* object) {
    const auto found = std::find(objects_.begin(), objects_.end(), object);
    if (found != objects_.end()) {
        *found = objects_.back();
        objects_.pop_back();
    }
    for (WindowMouse** reference : {&focus_, &pressed_, &hovered_, &dropHover_, &keyWatch_, &colorPick_}) {
        if (*reference == object) *reference = nullptr;
    }
}

}  // namespace Window
