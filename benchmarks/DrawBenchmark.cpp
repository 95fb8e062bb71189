// Whole 1920 × 1080 frames through the render service as the program runs it: (a) an empty scene, (b) ten
// objects of one input with 標準描画, (c) the same ten objects turned and faded. The input copies a
// 480 × 270 picture that stays on the GPU, as a cached image would. Each iteration waits for the driver in
// the frame callback; the counter draws/object is the GPU draw calls of a frame divided by its objects.
// Run with --benchmark_repetitions=5 for medians.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CopiedInput.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effects/VideoOutput.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "render/RenderService.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

// Times how long the render service takes to draw frame 0 of a scene that setObjects has filled.
// One Program, made on first use, holds the services and the scene for all three benchmarks, so
// each run first replaces the objects the previous one left. runFrames then draws once outside the
// timing and once per iteration, and reports the draw calls of the last frame. main has to choose
// the Qt platform before it first calls program().
constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

struct Program {
    std::unique_ptr<Media::Direct3DService> service;
    std::unique_ptr<Resource::ResourceService> resources;
    std::unique_ptr<System::Singleton<Event::EventService>> events;
    std::unique_ptr<System::Singleton<Undo::UndoService>> undo;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit;
    std::unique_ptr<Render::RenderService> render;
    std::unique_ptr<Media::ResourceBuffer> picture;

    // The order matters: editService() dereferences the singleton's instance, so edit has to exist
    // before the render service and the scene settings use it.
    Program() {
        Media::Direct3DSettings settings;
        settings.shadowBufferSize = 1024;
        service = std::make_unique<Media::Direct3DService>(settings);
        resources = std::make_unique<Resource::ResourceService>();
        events = std::make_unique<System::Singleton<Event::EventService>>();
        undo = std::make_unique<System::Singleton<Undo::UndoService>>();
        edit = std::make_unique<System::Singleton<Edit::EditService>>();
        Render::RenderVideoWorker::Settings renderSettings;
        renderSettings.temporaryImageBudget = std::int64_t{kWidth} * kHeight * 4;
        render = std::make_unique<Render::RenderService>(editService(), renderSettings);
        scene().width = kWidth;
        scene().height = kHeight;
        scene().background = {0.1f, 0.2f, 0.3f, 1};
        picture = std::make_unique<Media::ResourceBuffer>(480u, 270u);
        const float colour[4] = {0.8f, 0.4f, 0.2f, 1};
        picture->clear(colour);
    }

    Edit::EditService& editService() { return *System::Singleton<Edit::EditService>::instance(); }
    Edit::Scene& scene() { return *editService().currentScene; }

    // Also called again when the library repeats a benchmark with another iteration count, so the
    // old objects are detached from the scene before the list that names them is cleared.
    void setObjects(int count, bool turned) {
        for (const auto& object : objects) scene().detachObject(*object);
        objects.clear();
        for (int i = 0; i < count; ++i) {
            auto object = scene().createEmptyObject(i, 0, 99);
            // The input keeps only a raw pointer, so picture has to outlive the objects.
            object->effects.push_back(std::make_shared<Bench::CopiedInput>(picture.get()));
            auto output = std::make_shared<Effect::VideoOutput>();
            // Ten objects step diagonally across the frame: x runs from -720 to 720 and y from
            // -300 to 240, one object per layer.
            output->x.setValue(-720 + 160 * i, 0);
            output->y.setValue(-300 + 60 * i, 0);
            if (turned) {
                // Each object gets its own angle, from 15 for the first to 105 for the tenth.
                output->rotationZ.setValue(15 + 10 * i, 0);
                output->transparency.setValue(40, 0);
            }
            object->effects.push_back(output);
            objects.push_back(object);
        }
        // Opened after the objects are made; the lanes are refreshed when the section closes at
        // the end of this function, before a frame is requested.
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
    }

    // Renders frame 0 and waits for the GPU; returns the draw calls the frame made.
    std::uint64_t renderFrame() {
        std::uint64_t draws = 0;
        // The context's count keeps running across frames, so a frame's draws are a difference:
        // 120 before and 145 after give 25.
        const std::uint64_t before = service->context->callCounts().draw;
        render->video().requestRenderingFrame(Render::kTaskOther, scene().id, 0,
                                              [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                                  service->context->finish();
                                                  draws = service->context->callCounts().draw - before;
                                              });
        // The callback writes to this function's locals by reference, so it has to have run before
        // the return. If it is not called, the result is 0.
        render->video().flush();
        return draws;
    }

    std::vector<std::shared_ptr<Edit::Object>> objects;
};

Program& program() {
    // Never deleted, so the services are not torn down during static destruction at exit.
    static Program* made = new Program();
    return *made;
}

void runFrames(benchmark::State& state, int objects, bool turned) {
    Program& p = program();
    p.setObjects(objects, turned);
    // Untimed first frame, which keeps one-off work after the scene change out of the figures.
    std::uint64_t draws = p.renderFrame();
    for (auto _ : state) draws = p.renderFrame();
    state.counters["draws/frame"] = static_cast<double>(draws);
    // The empty scene has no objects to divide by and so gets no such counter; 25 draws over ten
    // objects would give 2.5.
    if (objects > 0) state.counters["draws/object"] = static_cast<double>(draws) / objects;
}

void emptyScene(benchmark::State& state) { runFrames(state, 0, false); }
void tenObjects(benchmark::State& state) { runFrames(state, 10, false); }
void tenTurnedFadedObjects(benchmark::State& state) { runFrames(state, 10, true); }

// Real time counts the wait for the GPU, which the calling thread's CPU time would miss.
BENCHMARK(emptyScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tenObjects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tenTurnedFadedObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Builds the Program here, before the benchmarks run, because the context line needs the GPU's
    // name.
    benchmark::AddCustomContext("renderer", System::wideToUtf8(program().service->gpuName));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
