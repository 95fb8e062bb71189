// Small redraws of the real main window on the offscreen platform: the program's own service table runs,
// with a text field docked in a panel of its own beside the shipped panels. Each iteration makes one
// change and lets the window handle what it asked for (presenting and painting), as the message loop
// would between two timer ticks:
//   - CaretBlink: the field's caret timer flips the caret (a one-pixel strip is drawn);
//   - CursorSweep: the timeline's cursor moves one frame, as during playback at 30 fps.
// The counter "paints" is the window procedure's full paints per iteration.
// Run with --benchmark_repetitions=5 for medians.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "component/EditComponent.h"
#include "edit/Scene.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowService.h"
#include "window/control/EditControl.h"

namespace {

namespace fs = std::filesystem;

class BlinkingField : public Control::EditControl {
public:
    using EditControl::EditControl;
    // The body of the caret timer.
    void blink() {
        caretVisible = !caretVisible;
        drawCursor(caretVisible);
    }
};

class FieldPanel : public Window::ControlPanel {
public:
    FieldPanel()
        : ControlPanel(L"計測欄", "Window.bench.field",
                       Window::WindowPlacement{0.0f, 0.0f, 0.2f, 0.3f, Window::DockArea::kLeft}, Window::kDockOnly),
          field(&container, 10, 10, 200, 24) {}
    void recreateClient() override {}
    BlinkingField field;
};

struct Program : Event::EventInstance {
    std::unique_ptr<FieldPanel> panel;
    Program() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [this] {
            panel = std::make_unique<FieldPanel>();
            Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
            windows->updateLayout();
            panel->field.setActive(true);
        });
        events->addListener(events->applicationEndHandlers, this, [this] { panel.reset(); });
    }
};
Program* program = nullptr;

struct ProgramRow : Program {
    ProgramRow() { program = this; }
    ~ProgramRow() { program = nullptr; }
};

// One turn of the loop: everything that the change queued, presents and paints included.
void settle() {
    for (int i = 0; i < 3; ++i) Platform::Ui::processPendingMessages();
}

// The full paints (Paint messages of the window's procedure) per iteration.
void countPaints(benchmark::State& state, Platform::Ui::WindowHandle window, std::uint64_t before) {
    const auto paints = static_cast<double>(Platform::Ui::Testing::paintRecord(window).procPaints - before);
    state.counters["paints"] =
        benchmark::Counter(paints / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)));
}

void CaretBlink(benchmark::State& state) {
    const Platform::Ui::WindowHandle window = Window::WindowService::mainWindowHandle();
    settle();
    const std::uint64_t before = Platform::Ui::Testing::paintRecord(window).procPaints;
    for (auto _ : state) {
        program->panel->field.blink();
        settle();
    }
    countPaints(state, window, before);
}

void CursorSweep(benchmark::State& state) {
    const Platform::Ui::WindowHandle window = Window::WindowService::mainWindowHandle();
    auto* timeline = System::Singleton<Component::EditComponent>::instance();
    Edit::Scene* scene = timeline ? timeline->scene() : nullptr;
    if (!scene) {
        state.SkipWithError("no timeline");
        return;
    }
    // An empty project: the cursor may still travel ten seconds.
    scene->length = std::max(scene->length, 300);
    settle();
    const std::uint64_t before = Platform::Ui::Testing::paintRecord(window).procPaints;
    std::int32_t frame = 0;
    for (auto _ : state) {
        frame = (frame + 1) % 300;
        timeline->setViewAndCursor(scene->displayLayer, scene->displayFrame, frame, -1);
        settle();
    }
    countPaints(state, window, before);
}

BENCHMARK(CaretBlink)->Unit(benchmark::kMicrosecond);
BENCHMARK(CursorSweep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("MOBRIX_UNATTENDED", "1", 0);
    // A program folder of the benchmark's own, with the shipped settings and style.
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
    const fs::path folder = fs::temp_directory_path() / ("mobrix-repaint-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "data");
    fs::copy_file(bin / "system.conf", folder / "system.conf", fs::copy_options::overwrite_existing);
    fs::copy_file(bin / "style.conf", folder / "style.conf", fs::copy_options::overwrite_existing);
    System::FileName::initializeVariableList(System::utf8ToWide(folder.string()));

    std::vector<App::ServiceRow> table = App::serviceTable();
    table.push_back(App::service<ProgramRow>());
    App::Lifecycle lifecycle(table);
    lifecycle.messageLoop = [] {
        if (program && program->panel) benchmark::RunSpecifiedBenchmarks();
    };
    lifecycle.run();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
