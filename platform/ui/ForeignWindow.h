#pragma once
// A window of another program or library (a plug-in's own X11 window) shown inside one of ours: it is
// reparented into a container over a rectangle of the host window, moved and shown with it, and handed
// back to the desktop's root when it is detached. Only the X11 platform can embed; elsewhere (offscreen,
// Wayland) attach answers false and nothing is made. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/ui/DialogWindow.h"
#include "platform/ui/Window.h"

namespace Platform::Ui {

class ForeignWindow {
public:
    ForeignWindow();
    ~ForeignWindow();  // detaches
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // Whether windows of other programs can be embedded on this platform at all.
    static bool supported();
    // The native (X11) id of one of our windows, 0 where there is none.
    static std::uintptr_t nativeId(WindowHandle window);
    // The native (X11) id of the top-level window that holds one of our dialog controls (the dialog
    // itself for a dialog), 0 where there is none. What a plug-in's own dialog takes as its parent.
    static std::uintptr_t nativeIdOfControl(ControlHandle control);

    // Embeds the native window (its X11 id) into host; false when it cannot be (no support, id 0, no host).
    bool attach(WindowHandle host, std::uintptr_t nativeId);
    // Reparents the window to the desktop's root and drops the container.
    void detach();
    bool attached() const;

    // The rectangle in the host's client pixels.
    void setGeometry(int x, int y, int width, int height);
    // The rectangle last set, in the host's client pixels.
    Rect geometry() const;
    void setVisible(bool visible);
    bool isVisible() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

// Lets attach succeed where nothing can be embedded (offscreen): the container is made, placed and shown
// as on X11 with no foreign window in it, so a test sees where and whether the window would show.
void embedWithoutWindowSystem(bool on);
// Lets nativeId and nativeIdOfControl give the toolkit's own window ids where there is no X11 (offscreen),
// so a test sees which of our windows a plug-in would be handed.
void nativeIdsWithoutWindowSystem(bool on);

}  // namespace Platform::Ui::Testing
