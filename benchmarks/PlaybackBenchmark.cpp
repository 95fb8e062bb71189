// Playback of the reference composition (ReferenceComposition.h) in the edit preview of the real program:
// the program's own service table runs on the offscreen platform, the composition is built into the edit
// scene, and the player plays its 300 frames (10 s at 30 fps) from the start through the message loop,
// with the player's own timer, clock and drop rules and the preview pane showing every frame it presents.
// Prints the frames shown and dropped, the longest run of frames dropped in a row, and the CPU time (all
// threads, the drawing thread, the main thread that presents and paints) a second of playback; with
// --profile also the GPU time of each pass kind (the profile then serialises the passes, so frames drop
// more). Each size runs in a process of its own.
//
//   bench_PlaybackBenchmark [--profile]                          1920 × 1080, then 1280 × 720
//   bench_PlaybackBenchmark --size=1080|720 [--profile] [--picture=PATH]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProcessFigures.h"
#include "ReferenceComposition.h"
#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "edit/EditService.h"
#include "effect/EffectService.h"
#include "platform/gpu/PassProfile.h"
#include "platform/ui/Application.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowService.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kFrames = 300;

struct Options {
    std::uint32_t height = 0;
    bool profile = false;
    fs::path picture = Bench::defaultPicture();
};
Options options;

// What one playback gives.
struct Figures {
    std::vector<std::int32_t> shown;  // the frames presented, in order
    double seconds = 0;
    double cpu = 0, drawing = 0, main = 0;
    bool failed = false;
};
Figures figures;

// Counts the player's frames as the preview shows them and ends the loop when playback stops.
struct Playback : Event::EventInstance {
    double cpuStart = 0, drawingStart = 0, mainStart = 0;
    std::chrono::steady_clock::time_point start;
    Playback() {
        Event::EventService* events = eventService();
        events->addListener(events->renderVideoHandlers, this, [](int kind, int frame) {
            if (kind == Render::kTaskPlayerEdit) figures.shown.push_back(frame);
        });
        events->addListener(events->changePlayStateHandlers, this, [this](int mode, bool playing) {
            if (mode != Render::kTaskPlayerEdit || playing) return;
            figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            figures.cpu = Bench::cpuSeconds() - cpuStart;
            figures.drawing = Bench::drawingThreadSeconds() - drawingStart;
            figures.main = Bench::threadSeconds("bench_Playback") - mainStart;
            Platform::Ui::postQuitMessage(0);
        });
    }
    void play() {
        const std::uint32_t width = options.height * 16 / 9;
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        Bench::buildReferenceComposition(*Effect::EffectService::instance(), edit, kFrames, options.picture.wstring(),
                                         width, options.height);
        edit.setCurrentFrame(0);
        Render::RenderService& render = *System::Singleton<Render::RenderService>::instance();
        Platform::Gpu::PassProfile::setEnabled(options.profile);
        cpuStart = Bench::cpuSeconds();
        drawingStart = Bench::drawingThreadSeconds();
        mainStart = Bench::threadSeconds("bench_Playback");
        start = std::chrono::steady_clock::now();
        render.player().play(Render::kTaskPlayerEdit, false);
    }
};
Playback* playback = nullptr;

struct PlaybackRow : Playback {
    PlaybackRow() { playback = this; }
    ~PlaybackRow() { playback = nullptr; }
};

void report() {
    const std::vector<std::int32_t>& shown = figures.shown;
    // Frames 0 to the scene's last frame, which the player plays too.
    const auto total = static_cast<std::int32_t>(kFrames);
    std::int32_t longest = 0, previous = -1;
    for (const std::int32_t f : shown) {
        longest = std::max(longest, f - previous - 1);
        previous = f;
    }
    longest = std::max(longest, total - 1 - previous);
    const double s = std::max(figures.seconds, 1e-9);
    std::printf(
        "%4u × %-4u shown %3zu dropped %3d  longest drop %3d  %6.2f s  %5.1f fps shown  CPU %6.1f ms/frame "
        "shown  drawing thread %5.1f ms/s  main thread %5.1f ms/s  peak RSS %6.1f MiB\n",
        options.height * 16 / 9, options.height, shown.size(), total - static_cast<std::int32_t>(shown.size()), longest,
        s, static_cast<double>(shown.size()) / s,
        figures.cpu * 1000 / std::max<double>(static_cast<double>(shown.size()), 1), figures.drawing * 1000 / s,
        figures.main * 1000 / s, Bench::peakRssKiB() / 1024.0);
    if (options.profile) Bench::printProfile(std::max<std::int32_t>(static_cast<std::int32_t>(shown.size()), 1), s);
}

int runSize(const char* argv0) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("MOBRIX_UNATTENDED", "1", 0);
    // A program folder of the benchmark's own, with the shipped settings and style.
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
    const fs::path folder = fs::temp_directory_path() / ("mobrix-playback-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "data");
    fs::copy_file(bin / "system.conf", folder / "system.conf", fs::copy_options::overwrite_existing);
    fs::copy_file(bin / "style.conf", folder / "style.conf", fs::copy_options::overwrite_existing);
    System::FileName::initializeVariableList(System::utf8ToWide(folder.string()));
    if (options.picture.empty() || !fs::exists(options.picture)) {
        std::fprintf(stderr, "no picture %s: using one made here\n", options.picture.string().c_str());
        options.picture = folder / "picture.png";
        Bench::writePicture(options.picture.wstring());
    }
    {
        std::vector<App::ServiceRow> table = App::serviceTable();
        table.push_back(App::service<PlaybackRow>());
        App::Lifecycle lifecycle(table);
        lifecycle.messageLoop = [argv0] {
            Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
            if (!playback || !windows) {
                std::fprintf(stderr, "%s: the program did not start\n", argv0);
                figures.failed = true;
                return;
            }
            try {
                playback->play();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: %s\n", argv0, error.what());
                figures.failed = true;
                return;
            }
            windows->processMessage();
        };
        lifecycle.run();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (figures.failed || figures.seconds <= 0) return 1;
    report();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--size=", 0) == 0)
            options.height = static_cast<std::uint32_t>(std::atoi(arg.c_str() + 7));
        else if (arg.rfind("--picture=", 0) == 0)
            options.picture = arg.substr(10);
        else if (arg == "--profile")
            options.profile = true;
        else {
            std::fprintf(stderr, "usage: %s [--size=1080|720] [--profile] [--picture=PATH]\n", argv[0]);
            return 2;
        }
    }
    if (options.height == 1080 || options.height == 720) return runSize(argv[0]);
    if (options.height != 0) {
        std::fprintf(stderr, "%s: the size is 1080 or 720\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (const char* size : {"1080", "720"}) {
        std::string command =
            std::string("\"") + argv[0] + "\" --size=" + size + " \"--picture=" + options.picture.string() + "\"";
        if (options.profile) command += " --profile";
        std::fflush(stdout);
        if (std::system(command.c_str()) != 0) ++failures;
    }
    return failures ? 1 : 0;
}
