#pragma once
// The two process-wide flags of the program's life, both false at start.
//
//   abnormalExit  an exception left the message loop (set by the entry function), or the edit service
//                 wrote the crash-recovery backup; the resume file is then not saved and the main window is
//                 left to the process's end.
//   restart       the program is to start itself again with "-restart" once it has shut down (set by the
//                 edit service just before it posts the quit message); the main window is left as above.
//
// Thread-safe: the recovery backup may set abnormalExit from a thread of its own.

#include <atomic>

namespace System::ApplicationFlags {

extern std::atomic<bool> abnormalExit;
extern std::atomic<bool> restart;

}  // namespace System::ApplicationFlags
