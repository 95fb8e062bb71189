#pragma once
// The process-wide flags of the program's life, all false at start.
//
//   abnormalExit  an exception left the message loop (set by the entry function), or the edit service
//                 wrote the crash-recovery backup; the resume file is then not saved and the main window is
//                 left to the process's end.
//   restart       the program is to start itself again with "-restart" once it has shut down (set by the
//                 edit service just before it posts the quit message); the main window is left as above.
//   abandonedWorker  a worker thread did not end within the shut-down's bound (stuck in code that never
//                 returns) and was left running; the program then releases only the services that thread
//                 cannot reach, writes the settings and ends the process without the static destructors.
//
// Thread-safe: the recovery backup may set abnormalExit from a thread of its own.

#include <atomic>

namespace System::ApplicationFlags {

extern std::atomic<bool> abnormalExit;
extern std::atomic<bool> restart;
extern std::atomic<bool> abandonedWorker;

}  // namespace System::ApplicationFlags
