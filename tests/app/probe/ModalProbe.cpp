// The program's own services with a modal loop open, for a test that ends it with a termination signal on a
// real (virtual) display, where dialogs, boxes and menus run loops of their own.
// Usage: mobrix_modal_probe <work folder> dialog|menu|box|question
// The work folder becomes the program's folder (its data folder "data" below it). Once the application has
// begun (boxes of the start answer themselves), the project is marked modified and, from a timer of the running message
// loop, the file
// "<work>/opening" appears and the loop opens: the shortcut key dialog, the timeline's popup menu (a right
// click through the main window's dispatcher), a confirmation box, or the cancel question of a running
// export. The program runs until a termination signal ends it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "component/EditComponent.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "menu/dialog/ShortcutKeyDialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/Window.h"
#include "plugin/OutputService.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "tests/app/probe/ProbeRun.h"
#include "window/WindowService.h"

namespace {

namespace fs = std::filesystem;
namespace Ui = Platform::Ui;

fs::path workFolder;
std::string kind;

void opening() { std::ofstream(workFolder / "opening") << kind << "\n"; }

void rightClickTimeline() {
    Component::EditComponent* timeline = System::Singleton<Component::EditComponent>::instance();
    const Ui::WindowHandle window = Window::WindowService::mainWindowHandle();
    if (!timeline || !window) return;
    const int x = timeline->rect[0] + timeline->rect[2] / 2, y = timeline->rect[1] + timeline->rect[3] / 2;
    Ui::sendMessage(window, Ui::Message::MouseMove, 0, Ui::packPoint(x, y));
    Ui::sendMessage(window, Ui::Message::RButtonDown, 0, Ui::packPoint(x, y));
    opening();
    Ui::sendMessage(window, Ui::Message::RButtonUp, 0, Ui::packPoint(x, y));
}

// Starts a long export of small frames into "<work>/out.avi" (its file dialog answered by the script).
void startExport() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
    if (!edit || !edit->currentScene || !output) return;
    Edit::Scene& scene = *edit->currentScene;
    scene.width = 16;
    scene.height = 16;
    scene.length = 200000;
    Ui::Testing::scriptFileDialogAnswer(
        {Ui::FileDialogStatus::Chosen, System::utf8ToWide((workFolder / "out.avi").string())});
    output->outputFile(0);
}

void askToCancelTheExport() {
    Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
    if (!output || !output->isOutputting()) return;
    opening();
    output->requestCancel();
}

void openLoop() {
    if (kind == "dialog") {
        opening();
        Dialog::showShortcutKeyDialog();
    } else if (kind == "menu") {
        rightClickTimeline();
    } else if (kind == "box") {
        opening();
        Dialog::confirm(L"続けますか？", false);
    } else if (kind == "question") {
        askToCancelTheExport();
    }
}

struct LoopOpener : Event::EventInstance {
    LoopOpener() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [] {
            System::Singleton<Undo::UndoService>::instance()->setModified(true);
            if (kind == "question") startExport();
            // The start's boxes (the GPU's warnings) answered themselves; from here on loops are real.
            unsetenv("MOBRIX_UNATTENDED");
            Ui::setThreadTimer(0, 300, [](std::uintptr_t id) {
                Ui::killThreadTimer(id);
                openLoop();
            });
        });
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <work folder> dialog|menu|box|question\n", argv[0]);
        return 2;
    }
    workFolder = fs::absolute(argv[1]);
    kind = argv[2];
    setenv("MOBRIX_UNATTENDED", "1", 1);
    return ProbeRun::runInWorkFolder<LoopOpener>(workFolder);
}
