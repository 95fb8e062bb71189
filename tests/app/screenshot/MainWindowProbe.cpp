// The main window of the program's own services with two docked panels, for a screenshot on a real display.
// Usage: mobrix_main_window_probe <program folder> <work folder>
// The work folder becomes the program's folder (its system.conf copied from the program folder, its own
// style.conf with colours that a pixel tells apart). Once the window has been shown and drawn, the file
// "samples.txt" in the work folder lists the screen points to check with the colour expected there, one
// "x y rrggbb name" a line; the program then runs until a termination signal closes it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/Window.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "tests/app/screenshot/ProbeMain.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowFooter.h"
#include "window/WindowService.h"

namespace {

namespace fs = std::filesystem;

fs::path workFolder;

class ProbePanel : public Window::WindowClientRenderTarget {
public:
    ProbePanel(const wchar_t* title, const char* id, const Window::WindowPlacement& placement)
        : WindowClientRenderTarget(title, id, placement, Window::kCanFloat) {}
    void procPaint() override {
        PaintScope scope(*this);
        if (scope.active()) fillRect(*brushSet->Grouping.createResource());
    }
    void recreateClient() override {}
};

struct Sample {
    int x, y;
    const char* color;
    const char* name;
};

void writeSamples(const Window::WindowService& windows, const ProbePanel& left, const ProbePanel& right) {
    const Platform::Ui::Rect client = Platform::Ui::clientRect(windows.mainWindow);
    const std::int32_t* l = left.rect;
    const std::int32_t* r = right.rect;
    const int footerTop = client.height - 24;
    const std::vector<Sample> samples = {
        {l[0] + l[2] / 2, l[1] + l[3] / 2, "ffff00", "left panel"},
        {r[0] + r[2] / 2, r[1] + r[3] / 2, "ffff00", "right panel"},
        {l[0] + 4, l[1] + 4, "ffff00", "left panel's top left"},
        {(l[0] + l[2] + r[0]) / 2, l[1] + l[3] / 2, "00ff00", "separator strip"},
        {4, footerTop + 4, "ff0000", "footer left"},
        {client.width - 4, client.height - 4, "ff0000", "footer right"},
    };
    const fs::path temporary = workFolder / "samples.tmp";
    {
        std::ofstream out(temporary);
        for (const Sample& sample : samples) {
            int x = sample.x, y = sample.y;
            Platform::Ui::clientToScreen(windows.mainWindow, x, y);
            out << x << ' ' << y << ' ' << sample.color << ' ' << sample.name << '\n';
        }
        // The menu bar: above the client area, the window's own top.
        int x = client.width / 2, y = -Platform::Ui::menuBarHeight(windows.mainWindow);
        Platform::Ui::clientToScreen(windows.mainWindow, x, y);
        out << "bar " << x << ' ' << y << ' ' << Platform::Ui::menuBarHeight(windows.mainWindow) << '\n';
    }
    // Whole or not at all: the script waits for the file.
    fs::rename(temporary, workFolder / "samples.txt");
}

struct Probe : Event::EventInstance {
    Probe() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [this] {
            left =
                std::make_unique<ProbePanel>(L"左の検査", "Window.probe.left",
                                             Window::WindowPlacement{0.0f, 0.0f, 0.5f, 1.0f, Window::DockArea::kLeft});
            right =
                std::make_unique<ProbePanel>(L"右の検査", "Window.probe.right",
                                             Window::WindowPlacement{0.5f, 0.0f, 1.0f, 1.0f, Window::DockArea::kRight});
            Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
            // The probe checks the frame between two areas; the timeline docked at the bottom would sit there.
            if (Window::WindowClient* timeline = windows->findClient(L"レイヤー編集")) timeline->setVisible(false);
            if (Window::WindowClient* preview = windows->findClient(L"プレビュー編集")) preview->setVisible(false);
            windows->updateLayout();
            windows->footer()->setInfoTexts(L"左の情報", L"右の情報");
            // Once the window is on the display and drawn.
            timer = Platform::Ui::setThreadTimer(0, 1500, [this](std::uintptr_t) {
                Platform::Ui::killThreadTimer(timer);
                Window::WindowService* service = System::Singleton<Window::WindowService>::instance();
                service->redraw();
                writeSamples(*service, *left, *right);
            });
        });
        events->addListener(events->applicationEndHandlers, this, [this] {
            if (timer) Platform::Ui::killThreadTimer(timer);
            left.reset();
            right.reset();
        });
    }
    std::unique_ptr<ProbePanel> left, right;
    std::uintptr_t timer = 0;
};

}  // namespace

int main(int argc, char** argv) { return ProbeMain::run<Probe>(argc, argv, workFolder); }
