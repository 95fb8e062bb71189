#include "app/MainWindowClose.h"

#include "edit/commands/ProjectCommands.h"
#include "system/Singleton.h"
#include "window/WindowService.h"

namespace App {

bool mayCloseMainWindow(bool termination) {
    // The project commands go before the window service at shut-down; without them nothing is at stake.
    Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
    if (!commands) return true;
    if (termination) {
        commands->start.terminationBackup();
        return true;
    }
    return commands->confirmSaveModified();
}

void installCloseQuery(Lifecycle&) {
    if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance())
        windows->setCloseQuery(&mayCloseMainWindow);
}

}  // namespace App
