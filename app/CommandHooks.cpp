#include "app/CommandHooks.h"

#include <utility>

#include "edit/commands/CommandDialogs.h"
#include "platform/ui/Application.h"
#include "window/MovementSettingDialog.h"
#include "window/WindowService.h"

namespace App {

CommandHooks::CommandHooks() {
    Edit::CommandDialogs& dialogs = Edit::CommandDialogs::instance();
    dialogs.movementSettingDialog = [](Edit::MovementSettingRequest& request) {
        Dialog::MovementSettingDialog dialog;
        dialog.title = request.title;
        return dialog.input(Window::WindowService::mainWindowHandle(), std::move(request.names), request.values);
    };
    dialogs.quitRequest = [] { Platform::Ui::postQuitMessage(0); };
}

CommandHooks::~CommandHooks() {
    Edit::CommandDialogs& dialogs = Edit::CommandDialogs::instance();
    dialogs.movementSettingDialog = nullptr;
    dialogs.quitRequest = nullptr;
}

}  // namespace App
