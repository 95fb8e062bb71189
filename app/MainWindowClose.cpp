#include "app/MainWindowClose.h"

#include <chrono>
#include <thread>

#include "edit/commands/ProjectCommands.h"
#include "platform/ui/Application.h"
#include "platform/ui/TerminationSignals.h"
#include "plugin/OutputService.h"
#include "script/ScriptLimits.h"
#include "system/Singleton.h"
#include "window/WindowService.h"

namespace App {

void stopExportForTermination() {
    Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
    if (!output || !output->isOutputting()) return;
    // The main thread keeps serving messages while the run stops: the export's threads may be waiting
    // for it (a plug-in's edit call, the clipboard), and the run's own end arrives as a message.
    output->cancelAndEnd([] {
        Platform::Ui::processPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
}

bool mayCloseMainWindow(bool termination) {
    // A termination stops a running export without asking, before the backup: the model is quiet then,
    // and the backup is not refused as written during an export.
    if (termination) stopExportForTermination();
    // A running script ends at once and none starts again, so that the object thread can be joined.
    if (termination) Plugin::ScriptLimits::abortAll();
    // The project commands go before the window service at shut-down; without them nothing is at stake.
    Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
    if (!commands) return true;
    if (termination) {
        commands->start.terminationBackup();
        return true;
    }
    if (!commands->confirmSaveModified()) return false;
    Plugin::ScriptLimits::abortAll();
    return true;
}

void installCloseQuery(Lifecycle&) {
    // A termination signal ends a running script from the handler itself: the main thread may be waiting
    // for that script's frame, and would only read the signal afterwards.
    Platform::Ui::setTerminationFlag(&Plugin::ScriptLimits::abortFlag());
    if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance())
        windows->setCloseQuery(&mayCloseMainWindow);
}

}  // namespace App
