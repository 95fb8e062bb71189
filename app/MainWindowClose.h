#pragma once
// What closing the main window means for the user's work. The window service asks before its main window
// closes; the answer comes from the project commands, which the window layer does not know:
//   - the user (or the desktop) closing the window gets the save prompt, and Cancel keeps the window;
//   - a termination signal asks nobody: a running export is cancelled and waited for, a modified project
//     is written to a backup file and the window closes, so the program shuts down in order.
// Main thread only.

namespace App {

class Lifecycle;

// The close query: true when the main window may close.
bool mayCloseMainWindow(bool termination);
// Cancels a running export without asking and waits until it has ended; nothing while none runs.
void stopExportForTermination();
// Installs mayCloseMainWindow on the window service (a step after the project commands are created).
void installCloseQuery(Lifecycle& lifecycle);

}  // namespace App
