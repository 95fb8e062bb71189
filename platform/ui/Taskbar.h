#pragma once
// The progress shown on the program's taskbar button (or dock icon). On Linux desktops the docks and task
// managers read it from the launcher-entry signal on the session bus, keyed by the program's desktop-file
// id ("mobrix2.desktop"); the progress belongs to the program, not to one of its windows.
//
// Nothing here ever waits: the bus is reached on a thread of its own the first time progress is shown,
// and the signal is queued. Where there is no session bus (CI, tests, a bare X server) the calls do
// nothing; a bus that goes away later fails the call that finds it gone, once, and is left alone from then
// on. Main thread only.

#include <cstdint>

#include "platform/os/HResult.h"
#include "platform/ui/Window.h"

namespace Platform::Ui {

enum class TaskbarProgressState {
    None,    // no progress on the button
    Normal,  // a progress bar at completed / total
};

// Shows or removes the taskbar progress of the program (the window is the one that asks; every window of
// the program shares the one button entry). completed is clamped to total; a total of 0 shows 0.
// The code of a change that could not be sent (the caller reports it), else S_OK; a change waiting for the
// bus to be reached reports its own failure in the log.
Os::HResult setTaskbarProgress(WindowHandle window, TaskbarProgressState state, std::uint32_t completed,
                               std::uint32_t total);

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

// The desktop-file id the progress is published for.
const char* taskbarDesktopFileId();
// The object path the launcher-entry signal is sent from.
const char* taskbarObjectPath();

}  // namespace Platform::Ui::Testing
