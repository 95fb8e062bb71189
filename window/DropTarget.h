#pragma once
// The file drop target of a program window: files dragged from the desktop reach the window's procedure
// as three sent messages, so the dispatcher has answered when the call returns:
//   Message::FileDragOver (lParam the Window::DropTarget::DropData*) when the drag enters and at each move,
//   Message::FileDrop (the same lParam) at the drop,
//   Message::FileDragLeave (0) when the drag leaves and after the drop.
// The list of files is read once when the drag enters; accepted is cleared before each message, and the
// receiver sets it to take the drag (a copy is the only effect offered). A drag without files reaches
// nobody. Main thread only.

#include "platform/ui/Window.h"
#include "window/WindowMouse.h"

namespace Window::DropTarget {

// At the window's creation; throws ("RegisterDragDrop", "Window::DropTarget::Register") for a window that
// does not exist.
void Register(Platform::Ui::WindowHandle window);
// At the window's destruction; throws ("RevokeDragDrop", "Window::DropTarget::Revoke") for a window that
// has no drop target.
void Revoke(Platform::Ui::WindowHandle window);

}  // namespace Window::DropTarget
