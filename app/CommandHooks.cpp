/*
 * Fills the slots through which the edit commands and the log component open dialogs, ask to quit
 * and report status. The slots set in the constructor are emptied again in the destructor, so they
 * last as long as the object does. The project commands' slots are filled by a separate start
 * step, which also installs the close query and does not clear anything itself.
 */
#include "app/CommandHooks.h"

#include <utility>

#include "app/MainWindowClose.h"
#include "component/info/LogComponent.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/ProjectCommands.h"
#include "menu/dialog/AliasDialog.h"
#include "menu/dialog/SettingDialogs.h"
#include "platform/ui/Application.h"
#include "plugin/OutputService.h"
#include "system/Singleton.h"
#include "window/MovementSettingDialog.h"
#include "window/WindowFooter.h"
#include "window/WindowService.h"
#include "window/dialog/CommandDialogViews.h"

namespace App {

// The slots belong to the whole process, so only one object should live at a time: a second one's
// destruction would empty them for the first as well.
CommandHooks::CommandHooks() {
    Edit::CommandDialogs& dialogs = Edit::CommandDialogs::instance();
    Dialog::MovementSettingDialog::presenter = &Dialog::showMovementSettingDialog;
    // The names are handed over with std::move, so code that runs after this call must not count
    // on request.names.
    dialogs.movementSettingDialog = [](Edit::MovementSettingRequest& request) {
        Dialog::MovementSettingDialog dialog;
        dialog.title = request.title;
        return dialog.input(Window::WindowService::mainWindowHandle(), std::move(request.names), request.values);
    };
    dialogs.frameLengthDialog = &Dialog::FrameLengthDialog::show;
    dialogs.textDialog = &Dialog::showTextDialog;
    dialogs.nameLabelDialog = &Dialog::showAliasNameDialog;
    dialogs.quitRequest = [] { Platform::Ui::postQuitMessage(0); };
    Component::LogComponent::showLogSettingDialog = [] { Dialog::showLogSettingDialog(); };
}

// Mirrors the constructor: a slot added there needs its line here too, or it would go on pointing
// at dialog code after this row is released.
CommandHooks::~CommandHooks() {
    Edit::CommandDialogs& dialogs = Edit::CommandDialogs::instance();
    dialogs.movementSettingDialog = nullptr;
    dialogs.frameLengthDialog = nullptr;
    dialogs.textDialog = nullptr;
    dialogs.nameLabelDialog = nullptr;
    dialogs.quitRequest = nullptr;
    Component::LogComponent::showLogSettingDialog = nullptr;
    Dialog::MovementSettingDialog::presenter = nullptr;
}

void installProjectCommandHooks(Lifecycle& lifecycle) {
    installCloseQuery(lifecycle);
    // Without the project commands only the close query above is installed.
    if (Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance()) {
        commands->dialogs.nameDialog = &Dialog::showNameDialog;
        commands->dialogs.sceneDialog = &Dialog::SceneDialog::show;
        // While an export runs, automatic backups and restarts wait. The output service is made before the
        // commands and goes after them.
        if (Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance())
            commands->isExporting = [output] { return output->isOutputting(); };
        // Loading and saving show their status in the footer, with the wait cursor, until they end.
        commands->setStatus = [](const std::wstring& text) {
            // Looked up at each call, unlike the output service above, so a status sent while
            // there is no window service or footer is dropped.
            if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance())
                if (Window::WindowFooter* footer = windows->footer()) footer->setStatus(text.c_str(), nullptr, 0.0f);
        };
    }
}

}  // namespace App
