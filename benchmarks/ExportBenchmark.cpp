// A whole export through the output service, timed: the reference composition (1920 × 1080, 30 fps) built
// as a project in code, from the program's own inputs, and exported (a) by a writer that pulls every frame
// and discards it, (b) to a PNG sequence, (c) to an uncompressed AVI, (d) through an output plug-in's
// table (in this program) that pulls every frame as 24-bit BGR ("plugin") or YUY2 ("plugin-yuy2") and
// checksums it. Each writer runs in a process of its
// own, so that the peak RSS printed is that writer's. Prints frames per second, peak RSS and the CPU time
// a frame (all threads) a writer; with
// --profile also the GPU time of each pass kind over the export.
//
//   bench_ExportBenchmark [--frames=N] [--profile]          all three writers (default 60 frames)
//   bench_ExportBenchmark --writer=discard|png|avi|plugin|plugin-yuy2 [--frames=N] [--profile] [--picture=PATH]
//
// The composition, the one the comparison script gives the other renderer: background #203040; a
// 1280 × 720 picture (the script's test.png; without it one made here) through 画像ファイル at 拡大率 75
// (960 × 540), 透明度 30, Z軸回転 0 → 359 over the frames; the title through テキスト (DejaVu Sans 96,
// white, 縁取り文字 in black), centred in the band y = 800 … 1000; a ぼかし of 範囲 1 on a フィルタオブジェクト
// below both, so that it blurs the whole frame.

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

#include "app/CacheServiceHooks.h"
#include "app/InputHooks.h"
#include "app/ServiceStack.h"
#include "edit/EditService.h"
#include "edit/EffectItemSourceService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/Movements.h"
#include "effects/EffectCatalogue.h"
#include "effects/ImageLoad.h"
#include "effects/TextInput.h"
#include "media/Direct3DService.h"
#include "media/FontManager.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "media/YUVformat.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/PassProfile.h"
#include "plugin/AviFileSave.h"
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
constexpr std::uint32_t kPictureWidth = 1280, kPictureHeight = 720;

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

Effect::EffectItemNumber& number(Effect::EffectBase& effect, const wchar_t* name) {
    for (Effect::EffectItem* item : effect.items)
        if (item->name == name)
            if (auto* n = dynamic_cast<Effect::EffectItemNumber*>(item)) return *n;
    throw std::runtime_error("no item " + System::wideToUtf8(name));
}

// A 1280 × 720 picture with gradients and a grid, when the comparison's picture is not there.
void writePicture(const std::wstring& path) {
    auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, kPictureWidth, kPictureHeight);
    for (std::uint32_t y = 0; y < kPictureHeight; ++y) {
        std::uint8_t* row = image->row(y);
        for (std::uint32_t x = 0; x < kPictureWidth; ++x) {
            const bool grid = x % 64 < 4 || y % 64 < 4;
            row[x * 4 + 0] = grid ? 255 : static_cast<std::uint8_t>(x * 255 / kPictureWidth);
            row[x * 4 + 1] = grid ? 255 : static_cast<std::uint8_t>(y * 255 / kPictureHeight);
            row[x * 4 + 2] = static_cast<std::uint8_t>((x + y) % 256);
            row[x * 4 + 3] = 255;
        }
    }
    Media::ImageService().saveToFile(path, image->data(), kPictureWidth, kPictureHeight, image->pitch,
                                     Media::ImageService::SourceFormat::RGBA32, Media::ImageService::Container::Png);
}

// The comparison script's picture: beside the script in the shared folder next to the source tree.
std::filesystem::path defaultPicture() {
    return std::filesystem::path(MOBRIX_SOURCE_DIR) / ".." / "shared" / "bench" / "test.png";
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
            writePicture(picture.wstring());
        }
        build(frames, picture.wstring());
    }

    void build(std::int32_t frames, const std::wstring& picture) {
        Edit::Scene& s = scene();
        s.width = kWidth;
        s.height = kHeight;
        s.videoRate = 30;
        s.videoScale = 1;
        s.outputAudio = 0;
        s.background = {0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1};
        const std::int32_t last = frames - 1;

        auto image = s.createEmptyObject(0, 0, last);
        auto load = std::dynamic_pointer_cast<Effect::ImageLoad>(effects->createEffect(L"画像ファイル"));
        load->file.setPath(picture);
        image->effects.push_back(load);
        std::shared_ptr<Effect::EffectBase> draw = effects->createEffect(L"標準描画");
        number(*draw, L"拡大率").setValue(75, 0);
        number(*draw, L"透明度").setValue(30, 0);
        Effect::EffectItemNumber& turn = number(*draw, L"Z軸回転");
        turn.setMovement(Effect::Movements::linearSpeed(), image->getObjectFrames());
        turn.setValue(0, 0);
        turn.setValue(359, 1);
        image->effects.push_back(draw);

        auto title = s.createEmptyObject(1, 0, last);
        auto text = std::dynamic_pointer_cast<Effect::TextInput>(effects->createEffect(L"テキスト"));
        text->text.text = L"Anchor 1080p30";
        text->size.setValue(96, 0);
        if (!text->font.list || !text->font.list->containsName(L"DejaVu Sans"))
            throw std::runtime_error("the font DejaVu Sans is not installed.");
        text->font.value = text->font.list->valueOf(L"DejaVu Sans");
        text->textColor.setRgb(0xffffff);
        text->decorationColor.setRgb(0x000000);
        text->decoration.value = 3;  // 縁取り文字
        text->alignment.value = 4;   // 中央揃え[中]
        title->effects.push_back(text);
        std::shared_ptr<Effect::EffectBase> titleDraw = effects->createEffect(L"標準描画");
        number(*titleDraw, L"Y").setValue(900.0 - kHeight / 2.0, 0);
        title->effects.push_back(titleDraw);

        auto filter = s.createEmptyObject(2, 0, last);
        filter->effects.push_back(effects->createEffect(L"フィルタオブジェクト"));
        std::shared_ptr<Effect::EffectBase> blur = effects->createEffect(L"ぼかし");
        number(*blur, L"範囲").setValue(1, 0);
        filter->effects.push_back(blur);
        {
            Edit::UpdateSection section = editService().beginUpdateSection();
            section.refreshLanes = 1;
        }
        s.length = last;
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

// CPU time of the whole process (every thread: the software rasterizer's too), in seconds.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of the drawing thread ("RenderObjectWorkerVideo", named in /proc with its first 15 bytes), in
// seconds: the serial part of a frame, during which the software rasterizer's threads mostly wait.
double drawingThreadSeconds() {
    double seconds = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::FILE* comm = std::fopen((task.path() / "comm").c_str(), "r");
        if (!comm) continue;
        char name[32] = {};
        const bool read = std::fgets(name, sizeof name, comm) != nullptr;
        std::fclose(comm);
        if (!read || std::string(name).rfind("RenderObjectWor", 0) != 0) continue;
        std::FILE* stat = std::fopen((task.path() / "stat").c_str(), "r");
        if (!stat) continue;
        char line[1024] = {};
        const bool got = std::fgets(line, sizeof line, stat) != nullptr;
        std::fclose(stat);
        // Fields 14 and 15 (user and system ticks) follow the name in parentheses, which may hold spaces.
        const char* rest = got ? std::strrchr(line, ')') : nullptr;
        unsigned long long user = 0, system = 0;
        if (rest && std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) == 2)
            seconds += static_cast<double>(user + system) / static_cast<double>(ticks);
    }
    return seconds;
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Options {
    std::string writer;
    std::int32_t frames = 60;
    bool profile = false;
    std::filesystem::path picture = defaultPicture();
};

// The profile's sums a pass kind, per frame, largest first; the last line compares their total with the
// frame time (the rest is work outside the drawing thread's passes: the walk, the writer, waits).
void printProfile(std::int32_t frames, double seconds) {
    const std::vector<Platform::Gpu::PassProfile::Sum> sums = Platform::Gpu::PassProfile::sums();
    std::printf("%-60s %8s %12s %12s\n", "pass kind", "count", "wall ms/fr", "GPU ms/fr");
    double wall = 0, gpu = 0;
    for (const auto& sum : sums) {
        const double w = sum.wallNs / 1e6 / frames, g = sum.gpuNs / 1e6 / frames;
        wall += w;
        gpu += g;
        std::printf("%-60s %8llu %12.2f %12.2f\n", sum.kind.c_str(), static_cast<unsigned long long>(sum.count), w, g);
    }
    std::printf("%-60s %8s %12.2f %12.2f   (frame time %.2f ms)\n", "all passes", "", wall, gpu,
                seconds * 1000 / frames);
}

int runWriter(const Options& options) {
    Program program(options.frames, options.picture);
    std::shared_ptr<Plugin::OutputFile> run = program.makeRun(options.writer);
    Platform::Gpu::PassProfile::setEnabled(options.profile);
    const double cpuStart = cpuSeconds();
    const double drawingStart = drawingThreadSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (!program.output->startRun(run)) return 1;
    program.output->flushWorker();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuStart;
    const double drawing = drawingThreadSeconds() - drawingStart;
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
        "(%s)\n",
        options.writer.c_str(), frames, seconds, frames / seconds, peakRssKiB() / 1024.0, cpu * 1000 / frames,
        drawing * 1000 / frames, System::wideToUtf8(program.direct3D->gpuName).c_str());
    if (options.profile) printProfile(frames, seconds);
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
        else {
            std::fprintf(stderr,
                         "usage: %s [--writer=discard|png|avi|plugin|plugin-yuy2] [--frames=N] [--profile] "
                         "[--picture=PATH]\n",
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
        std::fflush(stdout);
        if (std::system(command.c_str()) != 0) ++failures;
    }
    return failures ? 1 : 0;
}
