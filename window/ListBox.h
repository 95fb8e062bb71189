#pragma once
// Window::ListBox: the program's one popup list box. A drop-down control constructs a ListBox (which
// empties the list), adds its items with their functions, marks the entry of its value as current and
// shows the list under itself; choosing an item runs its function. The list closes when an item is chosen
// without Ctrl, when it loses the focus, at Escape, at a left press in the main window and by close();
// closing always empties it. The owner is an opaque pointer by which a control knows the open list is its
// own. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/Window.h"

namespace Window {

class ListBox {
public:
    // Creates the list on first use (throws "CreateWindowExW" in "Window::ListBox::initialize" when it
    // cannot), closes it and sets the current index to -1.
    ListBox();

    // Appends an item with the text as shown; returns its index.
    std::int32_t addItem(const std::wstring& text, std::function<void()> command);
    void setCurrentIndex(std::int32_t index);

    // Opens the list, only when it is not open: at (x, y) in client coordinates of the window, below an
    // anchor of the given height, or above the point when it would pass the bottom of the screen.
    static void show(Platform::Ui::WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t anchorHeight, const void* owner);
    static void close();
    // Runs the function of the selected item, if the list is open and the item has one, as a user command:
    // its error is shown and the editor goes on.
    static void choose();
    // Moves the selection by delta (clamped to the items), then chooses; nothing when none is selected or the
    // selection is already at the end it moves towards.
    static void moveSelection(std::int32_t delta);

    static bool isOpen();
    static const void* owner();
    static std::int32_t currentIndex();

    // The list's height: min(max(main window height / 4, 256), items × item height) + 4.
    static std::int32_t listHeight(std::int32_t mainWindowHeight, std::int32_t count, std::int32_t itemHeight);
    // The list's top: below the anchor, or above the point when the list would pass the screen's bottom.
    static std::int32_t listTop(std::int32_t y, std::int32_t height, std::int32_t anchorHeight,
                                std::int32_t screenBottom);
};

}  // namespace Window
