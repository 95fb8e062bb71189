// A whole export through the output service, timed: the reference composition (1920 × 1080, 30 fps,
// ReferenceComposition.h) exported (a) by a writer that pulls every frame
// and discards it, (b) to a PNG sequence, (c) to an uncompressed AVI, (d) through an output plug-in's
// table (in this program) that pulls every frame as 24-bit BGR ("plugin") or YUY2 ("plugin-yuy2") and
// checksums it. Each writer runs in a process of its
// own, so that the peak RSS printed is that writer's. Prints frames per second, peak RSS and the CPU time
// a frame (all threads) a writer; with
// --profile also the GPU time of each pass kind over the export. After the AVI export a line "disk" gives
// the disk's rate measured right then with a file of the AVI's size (through the cache as "dd conv=fsync"
// writes, and past it), the frames a second that rate allows, and the export's share of the higher rate.
//
//   bench_ExportBenchmark [--frames=N] [--profile]          all three writers (default 60 frames)
//   bench_ExportBenchmark --writer=discard|png|avi|plugin|plugin-yuy2 [--frames=N] [--profile] [--picture=PATH]
//   --past-the-cache: the AVI's blocks are written past the system's cache, to compare the two ways on a disk

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProcessFigures.h"
#include "ReferenceComposition.h"
#include "app/CacheServiceHooks.h"
#include "app/InputHooks.h"
#include "app/ServiceStack.h"
#include "edit/EditService.h"
#include "edit/EffectItemSourceService.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "media/Direct3DService.h"
#include "media/FontManager.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "media/YUVformat.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/PassProfile.h"
#include "plugin/AviFileSave.h"
#include "plugin/BackgroundFileWriter.h"
#include "plugin/ExternalOutputPlugin.h"
#include "plugin/ImageFileSave.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "render/RenderService.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

// Pulls every frame as the AVI writer does (the same pre-load count) and drops it: the render and read-back
// side of an export.
class DiscardingRun : public Plugin::OutputFile {
public:
    using OutputFile::OutputFile;
    bool save() override {
        setVideoPreloadCount(4);
        for (std::int32_t i = 0; i < frameCount && !cancelled(); ++i) {
            setProgress(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(frameCount));
            std::shared_ptr<Media::ImageBuffer> image = getVideoImage(startFrame + i, Media::ImageFormat::kBGRX, true);
            if (!image) throw std::runtime_error("no frame was rendered.");
        }
        setProgress(static_cast<std::uint32_t>(frameCount), static_cast<std::uint32_t>(frameCount));
        return true;
    }
};

// The output plug-in's side: every frame in the chosen format, folded into a checksum that is printed,
// so that nothing of the pull can be left out.
std::uint32_t gPluginFormat = 0;
std::uint32_t gPluginChecksum = 0;

bool pullEveryFrame(OUTPUT_INFO* info) {
    const std::uint32_t bytesPerRow =
        (static_cast<std::uint32_t>(info->width) * (gPluginFormat ? 16u : 24u) + 31) / 32 * 4;
    const std::uint32_t bytes = bytesPerRow * static_cast<std::uint32_t>(info->height);
    std::uint32_t sum = 0;
    for (std::int32_t f = 0; f < info->frame_count && !info->func_is_cancelled(); ++f) {
        const auto* pixels = static_cast<const std::uint8_t*>(info->func_get_video(f, gPluginFormat));
        if (!pixels) return false;
        for (std::uint32_t i = 0; i < bytes; i += 64) sum = sum * 31 + pixels[i];
        info->func_set_progress(f + 1, info->frame_count);
    }
    gPluginChecksum = sum;
    return true;
}

const Plugin::ExternalOutputPlugin& pluginWriter() {
    static OUTPUT_PLUGIN_TABLE table{OUTPUT_PLUGIN_FLAG_VIDEO, u"bench plugin", u"Any\0*.*\0", u"bench plugin",
                                     &pullEveryFrame,          nullptr,         nullptr};
    static Plugin::ExternalOutputPlugin writer(&table, nullptr);
    return writer;
}

struct Program {
    std::filesystem::path dir;
    std::unique_ptr<Media::Direct3DService> direct3D;
    std::unique_ptr<Resource::ResourceService> resources;
    std::optional<System::Config::DocumentReference> config;
    std::unique_ptr<System::Singleton<Edit::EffectItemSourceService>> itemSources;
    std::unique_ptr<System::Singleton<Media::FontManager>> fonts;
    std::unique_ptr<Effect::EffectService> effects;
    std::unique_ptr<System::Singleton<Event::EventService>> events;
    std::unique_ptr<System::Singleton<Undo::UndoService>> undo;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit;
    App::ServiceStack services;
    std::unique_ptr<System::Singleton<Cache::CacheService>> cache;
    std::unique_ptr<Render::RenderService> render;
    std::unique_ptr<Plugin::OutputService> output;

    Program(std::int32_t frames, std::filesystem::path picture) {
        // Warnings and errors of the run go to the error stream: a figure over a failing render means nothing.
        System::Log::setHandler([](const System::Log::Type& type, const char* place, const char* message) {
            if (&type == &System::Log::WARN || &type == &System::Log::ERROR)
                std::fprintf(stderr, "[%s] %s\n", place, message);
        });
        dir = std::filesystem::temp_directory_path() / ("mobrix-export-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "data");
        System::FileName::initializeVariableList(dir.wstring(), (dir / "data").wstring());
        Media::Direct3DSettings settings;
        settings.shadowBufferSize = 1024;
        direct3D = std::make_unique<Media::Direct3DService>(settings);
        // The RGB-to-YUV table the YUY2 read-back needs (the program reads it from its settings).
        System::IniFile colours;
        colours.loadMemory(
            "[YUV2RGB]\n0=BT.709,0,1.0,0.0,1.5748,1.0,-0.187324,-0.468124,1.0,1.8556,0.0\n"
            "[RGB2YUV]\n0=BT.709,0,0.2126,0.7152,0.0722,-0.114572,-0.385428,0.5,0.5,-0.454153,-0.045847\n");
        Media::YUVformat::InitializeColorTable(colours);
        resources = std::make_unique<Resource::ResourceService>();
        Effect::EffectCatalogue::install();
        config.emplace();
        // The font registry and the item sources first, handed over as the program does: the text
        // input's font list is made with its prototype.
        itemSources = std::make_unique<System::Singleton<Edit::EffectItemSourceService>>();
        fonts = std::make_unique<System::Singleton<Media::FontManager>>();
        System::Singleton<Edit::EffectItemSourceService>::instance()->setFontFamilies([] {
            const Media::FontManager* registry = System::Singleton<Media::FontManager>::instance();
            return registry ? registry->sortedFamilyNames() : std::vector<std::wstring>();
        });
        effects = std::make_unique<Effect::EffectService>();
        events = std::make_unique<System::Singleton<Event::EventService>>();
        undo = std::make_unique<System::Singleton<Undo::UndoService>>();
        edit = std::make_unique<System::Singleton<Edit::EditService>>();
        App::acquireInputService(services);
        cache = std::make_unique<System::Singleton<Cache::CacheService>>();
        App::installCacheFileHook();
        Render::RenderVideoWorker::Settings renderSettings;
        renderSettings.temporaryImageBudget = std::int64_t{kWidth} * kHeight * 8 * 4;
        render = std::make_unique<Render::RenderService>(editService(), renderSettings);
        output = std::make_unique<Plugin::OutputService>(render.get());
        output->ui = {};

        if (picture.empty() || !std::filesystem::exists(picture)) {
            std::fprintf(stderr, "no picture %s: using one made here\n", picture.string().c_str());
            picture = dir / "picture.png";
            Bench::writePicture(picture.wstring());
        }
        Bench::buildReferenceComposition(*effects, editService(), frames, picture.wstring(), kWidth, kHeight);
    }

    ~Program() {
        output.reset();
        render.reset();
        Cache::CacheHooks::instance().setOpenFile({});
        cache.reset();
        services.releaseAll();
        edit.reset();
        undo.reset();
        events.reset();
        effects.reset();
        System::Singleton<Edit::EffectItemSourceService>::instance()->setFontFamilies({});
        fonts.reset();
        itemSources.reset();
        config.reset();
        resources.reset();
        std::error_code ignored;
        if (!std::getenv("MOBRIX_EXPORT_BENCH_KEEP")) std::filesystem::remove_all(dir, ignored);
    }

    Edit::EditService& editService() { return *System::Singleton<Edit::EditService>::instance(); }
    Edit::Scene& scene() { return *editService().currentScene; }

    std::shared_ptr<Plugin::OutputFile> makeRun(const std::string& writer) {
        if (writer == "discard")
            return std::make_shared<DiscardingRun>(L"", scene(), Plugin::OutputPlugin::kVideo, output.get());
        if (writer == "png") {
            auto run = std::make_shared<Plugin::SequentialFileSaveFile>((dir / "frame.png").wstring(), scene(),
                                                                        output.get(), true, 90);
            if (!run->prepareFileNames()) throw std::runtime_error("no file names.");
            return run;
        }
        if (writer == "plugin" || writer == "plugin-yuy2") {
            gPluginFormat = writer == "plugin" ? 0 : 0x32595559u;
            return std::make_shared<Plugin::ExternalOutputFile>((dir / "clip.fxo").wstring(), scene(), pluginWriter(),
                                                                output.get());
        }
        if (writer == "avi")
            return std::make_shared<Plugin::AviFileSaveFile>((dir / "clip.avi").wstring(), scene(), output.get(),
                                                             L"RGB24bit", L"PCM16bit");
        throw std::runtime_error("unknown writer " + writer);
    }
};

struct Options {
    std::string writer;
    std::int32_t frames = 60;
    bool profile = false;
    std::filesystem::path picture = Bench::defaultPicture();
};

int runWriter(const Options& options) {
    Program program(options.frames, options.picture);
    std::shared_ptr<Plugin::OutputFile> run = program.makeRun(options.writer);
    Platform::Gpu::PassProfile::setEnabled(options.profile);
    const double cpuStart = Bench::cpuSeconds();
    const double drawingStart = Bench::drawingThreadSeconds();
    const double readBackStart = Bench::threadSeconds("FrameReadBack");
    const auto start = std::chrono::steady_clock::now();
    if (!program.output->startRun(run)) return 1;
    program.output->flushWorker();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = Bench::cpuSeconds() - cpuStart;
    const double drawing = Bench::drawingThreadSeconds() - drawingStart;
    const double readBack = Bench::threadSeconds("FrameReadBack") - readBackStart;
    program.output->outputFileEnd();
    const Plugin::OutputService::Result& result = program.output->lastResult();
    if (!result.finished) {
        std::fprintf(stderr, "%s: the export failed: %s\n", options.writer.c_str(), result.error.c_str());
        return 1;
    }
    const std::int32_t frames = options.frames;
    // CPU time a frame holds better than frames per second on a machine that others share.
    std::printf(
        "%-8s %4d frames  %7.2f s  %6.2f fps  peak RSS %6.1f MiB  CPU %6.1f ms/frame  drawing thread %5.1f ms/frame  "
        "read-back thread %4.1f ms/frame  (%s)\n",
        options.writer.c_str(), frames, seconds, frames / seconds, Bench::peakRssKiB() / 1024.0, cpu * 1000 / frames,
        drawing * 1000 / frames, readBack * 1000 / frames, System::wideToUtf8(program.direct3D->gpuName).c_str());
    if (options.profile) Bench::printProfile(frames, seconds);
    if (options.writer == "avi") {
        // The disk's own rate in the same run, a plain sequential write of the AVI's size with one flush at
        // its end, through the cache and past it: the export can at best match the higher.
        const std::filesystem::path avi = program.dir / "clip.avi";
        std::error_code ignored;
        const std::uint64_t bytes = std::filesystem::file_size(avi, ignored);
        const std::optional<double> cached = Bench::diskSeconds(program.dir / "disk-rate", bytes, false);
        const std::optional<double> direct = Bench::diskSeconds(program.dir / "disk-rate", bytes, true);
        if (bytes == 0 || !cached || !direct) {
            std::fprintf(stderr, "disk: the rate could not be measured\n");
            return 1;
        }
        const double best = std::min(*cached, *direct);
        std::printf(
            "disk     %7.1f MB  through the cache %6.1f MB/s, past it %6.1f MB/s  = %6.2f frames/s of the AVI's  "
            "the AVI export %4.2f of it\n",
            bytes / 1e6, bytes / *cached / 1e6, bytes / *direct / 1e6, frames / best, best / seconds);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--writer=", 0) == 0)
            options.writer = arg.substr(9);
        else if (arg.rfind("--frames=", 0) == 0)
            options.frames = std::max(1, std::atoi(arg.c_str() + 9));
        else if (arg.rfind("--picture=", 0) == 0)
            options.picture = arg.substr(10);
        else if (arg == "--profile")
            options.profile = true;
        else if (arg == "--past-the-cache")
            Plugin::BackgroundFileWriter::pastTheCache = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--writer=discard|png|avi|plugin|plugin-yuy2] [--frames=N] [--profile] "
                         "[--picture=PATH] [--past-the-cache]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!options.writer.empty()) {
        try {
            return runWriter(options);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", options.writer.c_str(), error.what());
            return 1;
        }
    }
    // Each writer in a process of its own: the peak RSS is a process's.
    int failures = 0;
    for (const char* each : {"discard", "png", "avi", "plugin", "plugin-yuy2"}) {
        std::string command = std::string("\"") + argv[0] + "\" --writer=" + each +
                              " --frames=" + std::to_string(options.frames) +
                              " \"--picture=" + options.picture.string() + "\"";
        if (options.profile) command += " --profile";
        if (Plugin::BackgroundFileWriter::pastTheCache) command += " --past-the-cache";
        std::fflush(stdout);
        if (std::system(command.c_str()) != 0) ++failures;
    }
    return failures ? 1 : 0;
}
