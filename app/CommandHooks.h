#pragma once
// App::CommandHooks: what the edit commands reach above the edit model, wired to the program's own pieces
// while this row of the service table exists: the input dialogs of the dialog framework (frame length,
// text, name and label, movement setting; over the main window) and the quit request, which posts the quit
// message to the main loop. The confirm and error boxes stay the message boxes. installProjectCommandHooks
// follows the project commands' row: the close query, and the name and scene dialogs of those commands
// (they go with the commands).
// Main thread only.

namespace App {

class Lifecycle;

class CommandHooks {
public:
    CommandHooks();
    ~CommandHooks();
    CommandHooks(const CommandHooks&) = delete;
    CommandHooks& operator=(const CommandHooks&) = delete;
};

void installProjectCommandHooks(Lifecycle& lifecycle);

}  // namespace App
