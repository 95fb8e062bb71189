#pragma once
// Window::WindowProcHook: the part of an object that owns a top-level window (the window service, the
// floating windows) and answers its messages. The windows' procedure finds the hook through the window's
// hook entry, which is set right after the window is created; messages without a hook get defaultProc.
// Main thread only.

#include <cstdint>

#include "platform/ui/Window.h"

namespace Window {

using WindowHandle = Platform::Ui::WindowHandle;
using Message = Platform::Ui::Message;

class WindowProcHook {
public:
    virtual ~WindowProcHook() = default;

    virtual std::intptr_t windowProc(WindowHandle window, Message message, std::uintptr_t wParam,
                                     std::intptr_t lParam) = 0;

    // The handling shared by the main and floating windows, where their own procedures end: Destroy of
    // the main window (or of any window once the window service is gone) posts the quit message with exit
    // code 0; Close destroys the window; everything else answers 0.
    static std::intptr_t defaultProc(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam);

    // The hook entry of a window (null removes it); the hook of a window, or null.
    static void setHook(WindowHandle window, WindowProcHook* hook);
    static WindowProcHook* hookOf(WindowHandle window);
};

}  // namespace Window
