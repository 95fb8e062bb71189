// A camera range at 1920 × 1080 through the render service as the program runs it: ten quads of one
// input with 標準描画 below a カメラ制御 seen from above, (a) unlit as an exported frame, (b) unlit as an
// edit-preview frame with the default camera grid (step 200 over ±10000: 202 guide lines, one vertex
// buffer), (c) the whole camera path as an edit-preview frame with the grid: one 並行光源 casting shadows
// into a 2048 × 2048 map, 深度ぼけ 5 and a ライトブルーム of 拡散 400. Each iteration waits for the driver in
// the frame callback; draws/object is the GPU draw calls of a frame divided by its quads, passes/object
// its draws and compute dispatches. The whole case also prints, once, the passes of one frame by kind.
// Run with --benchmark_repetitions=5 for medians.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "CopiedInput.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/ViewOptions.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/PassProfile.h"
#include "render/AnchorList.h"
#include "render/RenderService.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/Singleton.h"

namespace {

constexpr std::uint32_t kWidth = 1920, kHeight = 1080;
constexpr int kQuads = 10;

void setItem(Effect::EffectBase& effect, const wchar_t* name, double value) {
    for (Effect::EffectItem* item : effect.items)
        if (item->name == name)
            if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item)) number->setValue(value, 0);
}

struct Program {
    std::unique_ptr<Media::Direct3DService> service;
    std::unique_ptr<Resource::ResourceService> resources;
    std::optional<System::Config::DocumentReference> config;
    std::unique_ptr<Effect::EffectService> effects;
    std::unique_ptr<System::Singleton<Event::EventService>> events;
    std::unique_ptr<System::Singleton<Undo::UndoService>> undo;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit;
    std::unique_ptr<Render::RenderService> render;
    std::unique_ptr<Media::ResourceBuffer> picture;
    std::shared_ptr<Edit::Object> camera;

    Program() {
        Media::Direct3DSettings settings;
        settings.shadowBufferSize = 2048;
        service = std::make_unique<Media::Direct3DService>(settings);
        resources = std::make_unique<Resource::ResourceService>();
        Effect::EffectCatalogue::install();
        config.emplace();
        effects = std::make_unique<Effect::EffectService>();
        events = std::make_unique<System::Singleton<Event::EventService>>();
        undo = std::make_unique<System::Singleton<Undo::UndoService>>();
        edit = std::make_unique<System::Singleton<Edit::EditService>>();
        Render::RenderVideoWorker::Settings renderSettings;
        renderSettings.temporaryImageBudget = std::int64_t{kWidth} * kHeight * 4;
        render = std::make_unique<Render::RenderService>(editService(), renderSettings);
        Edit::Scene& s = scene();
        s.width = kWidth;
        s.height = kHeight;
        s.background = {0.1f, 0.2f, 0.3f, 1};
        picture = std::make_unique<Media::ResourceBuffer>(480u, 270u);
        const float colour[4] = {0.8f, 0.4f, 0.2f, 1};
        picture->clear(colour);

        camera = s.createEmptyObject(0, 0, 99);
        std::shared_ptr<Effect::EffectBase> control = effects->createEffect(L"カメラ制御");
        setItem(*control, L"Y", -600);
        camera->effects.push_back(control);
        for (int i = 0; i < kQuads; ++i) {
            auto quad = s.createEmptyObject(1 + i, 0, 99);
            quad->effects.push_back(std::make_shared<Bench::CopiedInput>(picture.get()));
            std::shared_ptr<Effect::EffectBase> output = effects->createEffect(L"標準描画");
            setItem(*output, L"X", -720 + 160 * i);
            setItem(*output, L"Z", -200 + 80 * i);
            setItem(*output, L"X軸回転", 20 + 5 * i);
            quad->effects.push_back(output);
        }
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
    }

    // The camera's own effect alone (unlit, sharp), or with the shadowed light, 深度ぼけ 5 and the bloom.
    void setWholeCamera(bool whole) {
        camera->effects.resize(1);
        setItem(*camera->effects[0], L"深度ぼけ", whole ? 5 : 0);
        if (whole) {
            std::shared_ptr<Effect::EffectBase> light = effects->createEffect(L"並行光源(カメラ制御)");
            setItem(*light, L"緯度", 30);
            setItem(*light, L"明るさ", 100);
            for (Effect::EffectItem* item : light->items)
                if (auto* check = dynamic_cast<Effect::EffectItemCheck*>(item); check && item->name == L"影を付ける")
                    check->value = 1;
            camera->effects.push_back(light);
            std::shared_ptr<Effect::EffectBase> bloom = effects->createEffect(L"ライトブルーム(カメラ制御)");
            setItem(*bloom, L"拡散", 400);
            camera->effects.push_back(bloom);
        }
        Edit::UpdateSection section = editService().beginUpdateSection();
        section.refreshLanes = 1;
    }

    Edit::EditService& editService() { return *System::Singleton<Edit::EditService>::instance(); }
    Edit::Scene& scene() { return *editService().currentScene; }

    struct Calls {
        std::uint64_t draws = 0, dispatches = 0;
    };

    // Renders frame 0 and waits for the GPU; returns the draw calls and dispatches the frame made.
    Calls renderFrame(Render::RenderTaskType task) {
        Calls calls;
        const auto before = service->context->callCounts();
        render->video().requestRenderingFrame(task, scene().id, 0,
                                              [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                                  service->context->finish();
                                                  const auto after = service->context->callCounts();
                                                  calls.draws = after.draw - before.draw;
                                                  calls.dispatches = after.dispatch - before.dispatch;
                                              });
        render->video().flush();
        return calls;
    }
};

Program& program() {
    static Program* made = new Program();
    return *made;
}

// The passes of one frame by kind, on stderr (the profile waits for the GPU at each pass: not timed).
void printPasses(Program& p, Render::RenderTaskType task) {
    Platform::Gpu::PassProfile::reset();
    Platform::Gpu::PassProfile::setEnabled(true);
    p.renderFrame(task);
    Platform::Gpu::PassProfile::setEnabled(false);
    std::fprintf(stderr, "passes of one frame (kind: count, wall ms):\n");
    for (const Platform::Gpu::PassProfile::Sum& sum : Platform::Gpu::PassProfile::sums())
        std::fprintf(stderr, "  %s: %llu, %.2f\n", sum.kind.c_str(), static_cast<unsigned long long>(sum.count),
                     static_cast<double>(sum.wallNs) / 1e6);
}

void runFrames(benchmark::State& state, Render::RenderTaskType task, bool grid, bool whole) {
    Program& p = program();
    Edit::ViewOptions::instance().cameraGrid = grid ? 1 : 0;
    p.setWholeCamera(whole);
    Program::Calls calls = p.renderFrame(task);
    if (whole) {
        static bool printed = false;
        if (!printed) printPasses(p, task);
        printed = true;
    }
    for (auto _ : state) calls = p.renderFrame(task);
    state.counters["draws/frame"] = static_cast<double>(calls.draws);
    state.counters["draws/object"] = static_cast<double>(calls.draws) / kQuads;
    state.counters["passes/object"] = static_cast<double>(calls.draws + calls.dispatches) / kQuads;
}

void cameraRange(benchmark::State& state) { runFrames(state, Render::kTaskOther, false, false); }
void cameraRangeWithGrid(benchmark::State& state) { runFrames(state, Render::kTaskEditPreview, true, false); }
void cameraRangeShadowedBlurredBloom(benchmark::State& state) {
    runFrames(state, Render::kTaskEditPreview, true, true);
}

BENCHMARK(cameraRange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(cameraRangeWithGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(cameraRangeShadowedBlurredBloom)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
