// A whole export through the output service, timed: the reference composition (1920 × 1080, 30 fps) built
// as a project in code and exported (a) by a writer that pulls every frame and discards it, (b) to a PNG
// sequence, (c) to an uncompressed AVI. Each writer runs in a process of its own, so that the peak RSS
// printed is that writer's. Prints frames per second and peak RSS a writer.
//
//   bench_ExportBenchmark [--frames=N]          all three writers (default 60 frames)
//   bench_ExportBenchmark --writer=discard|png|avi [--frames=N]
//
// The composition: the scene's background colour; a 1920 × 1080 PNG made here, drawn at zoom 50 % and
// opacity 70 %, turning 0 → 360° over the clip, with one ぼかし. The picture is decoded once and copied on
// the GPU for every frame, as the image cache hands a cached image over. Not in it: a background figure and
// the text title with its outline (neither input draws yet); the scene's background colour stands in for
// the figure.
//
// What limits the figure: the render. The discarding writer is not much faster than the others, so the
// time goes into drawing the frame (the software rasterizer turns, fades and blurs a full-HD half-float
// image), one frame at a time on the one video worker. The AVI writer and the PNG sequence already pull the
// next frame while they write this one (pre-load count 2), and the PNG sequence compresses on worker
// threads; the discarding writer pulls one frame at a time.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/Movements.h"
#include "effects/EffectCatalogue.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "media/resource/ResourceService.h"
#include "plugin/AviFileSave.h"
#include "plugin/ImageFileSave.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "render/RenderService.h"
#include "render/VramCache.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

// The object's image: a copy of the decoded picture, which stays on the GPU.
class CopiedInput : public Effect::EffectBase {
public:
    explicit CopiedInput(Media::ResourceBuffer* picture) : picture_(picture) {
        kind = kInput;
        media = kVideo;
        subMedia = kVideo;
        name = L"ベンチマーク画像";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&) override {
        out = picture_->clone();
    }

private:
    Media::ResourceBuffer* picture_;
};

// Pulls every frame as the AVI writer does and drops it: the render and read-back side of an export.
class DiscardingRun : public Plugin::OutputFile {
public:
    using OutputFile::OutputFile;
    bool save() override {
        for (std::int32_t i = 0; i < frameCount && !cancelled(); ++i) {
            setProgress(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(frameCount));
            std::shared_ptr<Media::ImageBuffer> image = getVideoImage(startFrame + i, Media::ImageFormat::kBGRX, true);
            if (!image) throw std::runtime_error("no frame was rendered.");
        }
        setProgress(static_cast<std::uint32_t>(frameCount), static_cast<std::uint32_t>(frameCount));
        return true;
    }
};

Effect::EffectItemNumber& number(Effect::EffectBase& effect, const wchar_t* name) {
    for (Effect::EffectItem* item : effect.items)
        if (item->name == name)
            if (auto* n = dynamic_cast<Effect::EffectItemNumber*>(item)) return *n;
    throw std::runtime_error("no item " + System::wideToUtf8(name));
}

// A 1920 × 1080 picture with gradients and a grid, so that the blur and the PNG encoder have real work.
void writePicture(const std::wstring& path) {
    auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, kWidth, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        std::uint8_t* row = image->row(y);
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const bool grid = x % 64 < 4 || y % 64 < 4;
            row[x * 4 + 0] = grid ? 255 : static_cast<std::uint8_t>(x * 255 / kWidth);
            row[x * 4 + 1] = grid ? 255 : static_cast<std::uint8_t>(y * 255 / kHeight);
            row[x * 4 + 2] = static_cast<std::uint8_t>((x + y) % 256);
            row[x * 4 + 3] = 255;
        }
    }
    Media::ImageService().saveToFile(path, image->data(), kWidth, kHeight, image->pitch,
                                     Media::ImageService::SourceFormat::RGBA32, Media::ImageService::Container::Png);
}

struct Program {
    std::filesystem::path dir;
    std::unique_ptr<Media::Direct3DService> direct3D;
    std::unique_ptr<Resource::ResourceService> resources;
    std::optional<System::Config::DocumentReference> config;
    std::unique_ptr<Effect::EffectService> effects;
    std::unique_ptr<System::Singleton<Event::EventService>> events;
    std::unique_ptr<System::Singleton<Undo::UndoService>> undo;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit;
    std::unique_ptr<Render::RenderService> render;
    std::unique_ptr<Plugin::OutputService> output;
    std::unique_ptr<Media::ResourceBuffer> picture;

    explicit Program(std::int32_t frames) {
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
        resources = std::make_unique<Resource::ResourceService>();
        Effect::EffectCatalogue::install();
        config.emplace();
        effects = std::make_unique<Effect::EffectService>();
        events = std::make_unique<System::Singleton<Event::EventService>>();
        undo = std::make_unique<System::Singleton<Undo::UndoService>>();
        edit = std::make_unique<System::Singleton<Edit::EditService>>();
        Render::RenderVideoWorker::Settings renderSettings;
        renderSettings.temporaryImageBudget = std::int64_t{kWidth} * kHeight * 8 * 4;
        render = std::make_unique<Render::RenderService>(editService(), renderSettings);
        output = std::make_unique<Plugin::OutputService>(render.get());
        output->ui = {};

        const std::wstring png = (dir / "picture.png").wstring();
        writePicture(png);
        std::shared_ptr<Media::ImageBuffer> decoded = Media::ImageService().loadFromFile(png);
        // Into the working format, as the image cache converts a decoded file: on the drawing thread.
        render->video().objectThread().postUntagged(
            [&] { picture = Cache::VramCache::makeResourceBuffer(*decoded, Media::ConvertOptions{}); });
        render->video().objectThread().flush();

        Edit::Scene& s = scene();
        s.width = kWidth;
        s.height = kHeight;
        s.videoRate = 30;
        s.videoScale = 1;
        s.outputAudio = 0;
        s.background = {0.15f, 0.25f, 0.45f, 1};
        auto object = s.createEmptyObject(0, 0, frames - 1);
        object->effects.push_back(std::make_shared<CopiedInput>(picture.get()));
        std::shared_ptr<Effect::EffectBase> draw = effects->createEffect(L"標準描画");
        number(*draw, L"拡大率").setValue(50, 0);
        number(*draw, L"透明度").setValue(30, 0);
        Effect::EffectItemNumber& turn = number(*draw, L"Z軸回転");
        turn.setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
        turn.setValue(0, 0);
        turn.setValue(360, 1);
        object->effects.push_back(draw);
        object->effects.push_back(effects->createEffect(L"ぼかし"));
        {
            Edit::UpdateSection section = editService().beginUpdateSection();
            section.refreshLanes = 1;
        }
        s.length = frames - 1;
    }
    ~Program() {
        output.reset();
        render.reset();
        edit.reset();
        undo.reset();
        events.reset();
        effects.reset();
        config.reset();
        picture.reset();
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
        if (writer == "avi")
            return std::make_shared<Plugin::AviFileSaveFile>((dir / "clip.avi").wstring(), scene(), output.get(),
                                                             L"RGB24bit", L"PCM16bit");
        throw std::runtime_error("unknown writer " + writer);
    }
};

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int runWriter(const std::string& writer, std::int32_t frames) {
    Program program(frames);
    std::shared_ptr<Plugin::OutputFile> run = program.makeRun(writer);
    const auto start = std::chrono::steady_clock::now();
    if (!program.output->startRun(run)) return 1;
    program.output->flushWorker();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    program.output->outputFileEnd();
    const Plugin::OutputService::Result& result = program.output->lastResult();
    if (!result.finished) {
        std::fprintf(stderr, "%s: the export failed: %s\n", writer.c_str(), result.error.c_str());
        return 1;
    }
    std::printf("%-8s %4d frames  %7.2f s  %6.2f fps  peak RSS %6.1f MiB  (%s)\n", writer.c_str(), frames, seconds,
                frames / seconds, peakRssKiB() / 1024.0, System::wideToUtf8(program.direct3D->gpuName).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string writer;
    std::int32_t frames = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--writer=", 0) == 0)
            writer = arg.substr(9);
        else if (arg.rfind("--frames=", 0) == 0)
            frames = std::max(1, std::atoi(arg.c_str() + 9));
        else {
            std::fprintf(stderr, "usage: %s [--writer=discard|png|avi] [--frames=N]\n", argv[0]);
            return 2;
        }
    }
    if (!writer.empty()) {
        try {
            return runWriter(writer, frames);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", writer.c_str(), error.what());
            return 1;
        }
    }
    // Each writer in a process of its own: the peak RSS is a process's.
    int failures = 0;
    for (const char* each : {"discard", "png", "avi"}) {
        const std::string command =
            std::string("\"") + argv[0] + "\" --writer=" + each + " --frames=" + std::to_string(frames);
        std::fflush(stdout);
        if (std::system(command.c_str()) != 0) ++failures;
    }
    return failures ? 1 : 0;
}
