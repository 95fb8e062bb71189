#pragma once
// App::CommandHooks: what the edit commands reach above the edit model, wired to the program's own pieces
// while this row of the service table exists: the movement-setting dialog of the window framework (over the
// main window) and the quit request, which posts the quit message to the main loop. Only these two hooks
// are set and removed here; the others belong to the dialogs that install them.
// Main thread only.

namespace App {

class CommandHooks {
public:
    CommandHooks();
    ~CommandHooks();
    CommandHooks(const CommandHooks&) = delete;
    CommandHooks& operator=(const CommandHooks&) = delete;
};

}  // namespace App
