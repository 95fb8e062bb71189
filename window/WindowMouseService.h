#pragma once
// Window::WindowMouseService: the single mouse and keyboard dispatcher of the program's own windows.
// It keeps every live input object (Window::WindowMouse) in registration order; the window procedures
// hand their input messages to it, and it hit-tests, tracks hover, presses, capture, drags, keyboard
// focus and file drags and calls the objects' operations.
//
// There is exactly one; it is created before the window service and destroyed after it. Main thread only.

#include <cstdint>
#include <vector>

namespace Window {

class WindowMouse;

class WindowMouseService {
public:
    WindowMouseService();
    ~WindowMouseService();
    WindowMouseService(const WindowMouseService&) = delete;
    WindowMouseService& operator=(const WindowMouseService&) = delete;

    // The one dispatcher, or null before it is created and after it is destroyed.
    static WindowMouseService* instance();

    // Called by the input objects' constructor and destructor. detach removes the object from the list
    // and clears every reference of the dispatcher to it; it calls nothing on the object.
    void attach(WindowMouse* object);
    void detach(WindowMouse* object);

    // Every live input object in registration order (removal moves the last entry into the gap).
    const std::vector<WindowMouse*>& objects() const { return objects_; }

    WindowMouse* focus() const { return focus_; }
    WindowMouse* pressed() const { return pressed_; }
    WindowMouse* hoveredObject() const { return hovered_; }

private:
    std::vector<WindowMouse*> objects_;
    WindowMouse* focus_ = nullptr;
    WindowMouse* pressed_ = nullptr;
    WindowMouse* hovered_ = nullptr;
    WindowMouse* dropHover_ = nullptr;
    WindowMouse* keyWatch_ = nullptr;
    WindowMouse* colorPick_ = nullptr;
};

}  // namespace Window
