#include "app/WindowInputHooks.h"

#include <memory>

#include "edit/EditService.h"
#include "system/Singleton.h"
#include "window/SelectionInputSource.h"
#include "window/Shortcut.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace App {

void acquireWindowInput(ServiceStack& services) {
    services.acquire<Window::WindowMouseService>();
    services.acquire<Window::ShortcutTable>();
}

void connectMainWindowInput(ServiceStack&) {
    Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
    const Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    if (dispatcher && windows && windows->mainWindow) dispatcher->setMainWindow(windows->mainWindow);
}

void installSelectionInput(ServiceStack& services) {
    struct Handover : ServiceStack::Guard {
        Handover() {
            if (Edit::EditService* edit = System::Singleton<Edit::EditService>::instance())
                edit->setSelectionInput(&source);
        }
        ~Handover() override {
            Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
            if (edit && edit->getSelectionInput() == &source) edit->setSelectionInput(nullptr);
        }
        Window::SelectionInputSource source;
    };
    services.hold(std::make_unique<Handover>());
}

}  // namespace App
