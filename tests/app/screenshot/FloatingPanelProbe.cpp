// The main window of the program's own services with one panel floated out of it, then the same panel's
// window maximised, for screenshots on a real display.
// Usage: mobrix_floating_panel_probe <program folder> <work folder>
// The work folder becomes the program's folder (its system.conf copied, its own style.conf with colours
// that a pixel tells apart). The panel's face (yellow) carries one control that covers it whole (green):
// while the panel floats, "windows.txt" in the work folder names the X11 windows and a point of the main
// window beside the floating one ("main <id>", "floating <id>", "click <x> <y>", ids in decimal), and
// "floated.txt" lists screen points with the colour expected there ("x y rrggbb name" a line); once the
// file "next" appears the window is maximised and "maximised.txt" follows. The program then runs until a
// termination signal closes it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/Window.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/IniFile.h"
#include "system/Singleton.h"
#include "tests/app/screenshot/ProbeMain.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowFloating.h"
#include "window/WindowService.h"
#include "window/control/RectControl.h"

namespace {

namespace fs = std::filesystem;
namespace Ui = Platform::Ui;

fs::path workFolder;

class FloatingProbe : public Window::ControlPanel {
public:
    FloatingProbe()
        : ControlPanel(L"浮動の検査", "Window.probe.floating",
                       Window::WindowPlacement{0.0f, 0.0f, 0.3f, 0.5f, Window::DockArea::kLeft}, Window::kCanFloat),
          face(&container, 0, 0, 0, 0) {
        if (brushSet) face.fillBrush = brushSet->WindowSeparator.createResource().get();
    }
    void procPaint() override {
        PaintScope scope(*this);
        if (!scope.active()) return;
        fillRect(*brushSet->Grouping.createResource());
        face.procPaint();
    }
    void recreateClient() override {}
    Control::RectControl face;
};

struct Sample {
    int x, y;
    const char* color;
    const char* name;
};

// The samples of the floating window, at client points of it, whole or not at all.
void writeSamples(Ui::WindowHandle window, const std::vector<Sample>& samples, const char* file) {
    const fs::path temporary = workFolder / "samples.tmp";
    {
        std::ofstream out(temporary);
        for (const Sample& sample : samples) {
            int x = sample.x, y = sample.y;
            Ui::clientToScreen(window, x, y);
            out << x << ' ' << y << ' ' << sample.color << ' ' << sample.name << '\n';
        }
    }
    fs::rename(temporary, workFolder / file);
}

// The main window's and the floating window's X11 ids, and a screen point of the main window's client
// area left of and below the floating window (its footer's left end).
void writeWindows(Ui::WindowHandle mainWindow, Ui::WindowHandle floating) {
    const fs::path temporary = workFolder / "windows.tmp";
    {
        int x = 10, y = Ui::clientRect(mainWindow).height - 8;
        Ui::clientToScreen(mainWindow, x, y);
        std::ofstream out(temporary);
        out << "main " << Ui::ForeignWindow::nativeId(mainWindow) << '\n'
            << "floating " << Ui::ForeignWindow::nativeId(floating) << '\n'
            << "click " << x << ' ' << y << '\n';
    }
    fs::rename(temporary, workFolder / "windows.txt");
}

std::vector<Sample> cornerSamples(Ui::WindowHandle window) {
    const Ui::Rect client = Ui::clientRect(window);
    return {
        {client.width / 2, client.height / 2, "00ff00", "panel centre"},
        {4, 4, "00ff00", "panel top left"},
        {client.width - 4, client.height - 4, "00ff00", "panel bottom right"},
    };
}

struct Probe : Event::EventInstance {
    Probe() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [this] {
            // The panel floated before: its window comes back at its place beside the main window.
            System::Config::document->findOrAddValue("Window.probe.floating", "floating").text = "1";
            System::Config::document->findOrAddValue("Window.probe.floating", "hide").text = "0";
            System::Config::document->findOrAddValue("Window.probe.floating", "x").text = "900";
            System::Config::document->findOrAddValue("Window.probe.floating", "y").text = "120";
            System::Config::document->findOrAddValue("Window.probe.floating", "w").text = "360";
            System::Config::document->findOrAddValue("Window.probe.floating", "h").text = "240";
            panel = std::make_unique<FloatingProbe>();
            Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
            windows->updateLayout();
            timer = Ui::setThreadTimer(0, 1500, [this](std::uintptr_t) {
                const Ui::WindowHandle window = panel->floatingWindow()->window();
                if (stage == 0) {
                    writeWindows(Window::WindowService::mainWindowHandle(), window);
                    writeSamples(window, cornerSamples(window), "floated.txt");
                    stage = 1;
                } else if (stage == 1 && fs::exists(workFolder / "next")) {
                    Ui::showWindow(window, Ui::ShowCommand::Maximized);
                    stage = 2;
                } else if (stage == 2) {
                    // The window has taken its maximised size by now.
                    writeSamples(window, cornerSamples(window), "maximised.txt");
                    stage = 3;
                    Ui::killThreadTimer(timer);
                    timer = 0;
                }
            });
        });
        events->addListener(events->applicationEndHandlers, this, [this] {
            if (timer) Ui::killThreadTimer(timer);
            panel.reset();
        });
    }
    std::unique_ptr<FloatingProbe> panel;
    std::uintptr_t timer = 0;
    int stage = 0;
};

}  // namespace

int main(int argc, char** argv) { return ProbeMain::run<Probe>(argc, argv, workFolder); }
