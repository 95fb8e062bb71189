#pragma once
// Files dragged from the desktop onto a top-level window. The layer reads the dragged file list once when a
// drag enters the window and reports the drag to the window's receiver as over (at the entry and at every
// move), drop, and leave (when the drag leaves or after the drop). A drag that carries no local files is
// refused at the entry and reported to nobody; a local file is a file URL with no host or "localhost" and
// a path from the root (other URLs of a drag are left out). The only effect ever offered is a copy, and only
// while the source allows one and the receiver accepts at the point; the drop of a source that allows no copy
// is reported as a leave. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/os/HResult.h"
#include "platform/ui/Window.h"

namespace Platform::Ui {

enum class FileDragPhase { Over, Drop, Leave };

// files: the full paths in the order the drag lists them (empty at Leave); x, y: the pointer in screen
// coordinates. The answer for Over and Drop says whether the receiver takes the files there; for Leave it
// is ignored.
using FileDropReceiver = std::function<bool(FileDragPhase phase, const std::vector<std::wstring>& files, int x, int y)>;

// Makes the window a drop target reporting to the receiver (replacing an earlier one): S_OK, or
// DRAGDROP_E_INVALIDHWND for an unknown window.
Os::HResult registerFileDrop(WindowHandle window, FileDropReceiver receiver);
// The window stops taking drops: S_OK, or DRAGDROP_E_NOTREGISTERED when it was none.
Os::HResult revokeFileDrop(WindowHandle window);

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

// What the window answered to a synthesised drag event.
struct DragAnswer {
    bool accepted = false;  // the event was accepted (drags keep coming, a drop is taken)
    bool copy = false;      // the offered effect is a copy
    bool other = false;     // the offered effect is a move or a link (never wanted: the source would act on it)
};

// The effects the drag's source allows (a file manager allows only a move while Shift is held).
enum DragSourceActions : unsigned { SourceCopy = 1, SourceMove = 2, SourceLink = 4, SourceAny = 7 };

// Synthesised drag events of the toolkit as the desktop delivers them, at a point in client coordinates of
// the window: a drag of the URLs (file URLs or others; text when urls is empty) entering, moving, dropping
// and leaving, from a source that allows the given effects.
DragAnswer dragEnter(WindowHandle window, const std::vector<std::wstring>& urls, int x, int y,
                     unsigned allowed = SourceAny);
DragAnswer dragMove(WindowHandle window, const std::vector<std::wstring>& urls, int x, int y,
                    unsigned allowed = SourceAny);
DragAnswer dragDrop(WindowHandle window, const std::vector<std::wstring>& urls, int x, int y,
                    unsigned allowed = SourceAny);
void dragLeave(WindowHandle window);

}  // namespace Platform::Ui::Testing
