// The filters that spread, bend and outline an object, in the program's own services on the offscreen
// platform, on one 1920 × 1080 image in the working format (サイズ固定 on unless said):
//   - radialBlur: 放射ブラー 範囲 20 without サイズ固定 (275 taps a pixel) and 80 (2202 taps);
//   - lensBlur: レンズブラー 範囲 39 (the direct window, 79² taps), 40 (reduced, 41²) and 1000 (77²);
//   - glow: グロー at its defaults (拡散 50) and with its halo at 拡散 500 (the shared blur's compute path);
//   - bloom, flash: 発光 and 閃光 at their defaults;
//   - border: 縁取り サイズ 40 (the direct path, 81² taps) and 41 (the reduced one, 43²), which widen the
//     image (縁取り has no サイズ固定).
// Each iteration filters a fresh copy of the image (made outside the timing) and waits for the driver, so
// the times are the work; "taps" counts the window filters' reads a second, to set beside the 17-tap pass
// of bench_GpuBenchmark. motionBlur renders frames of a 1080p scene with one moving figure under
// モーションブラー at 分解能 1, 10 and 100, and motionBlurFilterObject the filter as a filter object over ten
// moving figures (分解能 10); "multiple" is the frame time over that of the same frame without the filter
// (about 分解能 + 1 object renders). Each benchmark fails (an error row) when its bound is broken: a filter
// returning nothing, a wrong output size, a trail not kept, or motion blur costing more than six plain
// frames a sub-frame. Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only for medians.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/ProgramFilters.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/Movements.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/DeviceContext.h"
#include "render/CacheService.h"
#include "render/RenderSection.h"
#include "render/RenderService.h"
#include "render/ResourceCache.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

Media::Direct3DService& gpu() { return Media::Direct3DService::Get(); }

// Sets the effect's item from its text form; false when the effect has no such item.
bool set(Effect::EffectBase& effect, const wchar_t* item, const char* value) {
    Effect::EffectItem* found = effect.findItem(item);
    if (!found) return false;
    found->fromString(value);
    return true;
}

struct Setting {
    const wchar_t* item;
    const char* value;
};

// One filter of the registry on the image; taps: reads a pixel of the window filters (0: not counted);
// grows: the output is larger than the input (no サイズ固定).
void runFilter(benchmark::State& state, const wchar_t* name, std::vector<Setting> settings, double taps,
               bool grows = false) {
    static const std::unique_ptr<Media::ResourceBuffer> source = Bench::filterPattern(kWidth, kHeight);
    static Render::ResourceCache cache(std::int64_t(1) << 30);
    Effect::EffectService* effects = Effect::EffectService::instance();
    std::shared_ptr<Effect::EffectBase> filter = effects ? effects->createEffect(name) : nullptr;
    if (!filter) return state.SkipWithError("the filter is not registered");
    if (!grows) settings.push_back({L"サイズ固定", "1"});
    for (const Setting& s : settings)
        if (!set(*filter, s.item, s.value)) return state.SkipWithError("the filter lacks an item");
    Render::RenderSection section;
    section.resourceCache = &cache;
    if (Edit::EditService* edit = System::Singleton<Edit::EditService>::instance())
        section.scene = edit->getCurrentScene().get();
    std::uint32_t width = 0, height = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Media::ResourceBuffer> input = source->clone();
        gpu().context->finish();
        state.ResumeTiming();
        std::unique_ptr<Media::ResourceBuffer> out;
        filter->filterVideo(out, section, std::move(input));
        gpu().context->finish();
        width = out ? out->width : 0;
        height = out ? out->height : 0;
        benchmark::DoNotOptimize(out.get());
    }
    if (width == 0 || height == 0) return state.SkipWithError("the filter returned no image");
    const bool larger = width > kWidth && height > kHeight;
    const bool same = width == kWidth && height == kHeight;
    if (grows ? !larger : !same) return state.SkipWithError("the output has the wrong size");
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    if (taps > 0)
        state.counters["taps"] = benchmark::Counter(taps * kWidth * kHeight * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void radialBlur(benchmark::State& state) {
    const bool wide = state.range(0) == 80;
    runFilter(state, L"放射ブラー", {{L"範囲", wide ? "80" : "20"}}, wide ? 2202 : 275, true);
}
void lensBlur(benchmark::State& state) {
    const std::int64_t range = state.range(0);
    const double side = range == 39 ? 79 : range == 40 ? 41 : 77;
    runFilter(state, L"レンズブラー", {{L"範囲", std::to_string(range).c_str()}}, side * side);
}
void glow(benchmark::State& state) {
    runFilter(state, L"グロー", {{L"拡散", std::to_string(state.range(0)).c_str()}}, 0);
}
void bloom(benchmark::State& state) { runFilter(state, L"発光", {}, 0); }
void flash(benchmark::State& state) { runFilter(state, L"閃光", {}, 0); }
void border(benchmark::State& state) {
    const std::int64_t size = state.range(0);
    const double side = size == 40 ? 81 : 43;
    // No サイズ固定 here: the outline always widens the image.
    runFilter(state, L"縁取り", {{L"サイズ", std::to_string(size).c_str()}}, side * side, true);
}

BENCHMARK(radialBlur)->Arg(20)->Arg(80)->ArgName("range")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(lensBlur)->Arg(39)->Arg(40)->Arg(1000)->ArgName("range")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(glow)->Arg(50)->Arg(500)->ArgName("spread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bloom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(flash)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(border)->Arg(40)->Arg(41)->ArgName("size")->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- motion blur in a scene --------------------------------------------------------------------------

Edit::Scene& scene() { return *System::Singleton<Edit::EditService>::instance()->getCurrentScene(); }

// A figure crossing the frame over the 300 frames of its object.
std::shared_ptr<Edit::Object> movingFigure(std::int32_t layer, double y) {
    std::shared_ptr<Edit::Object> object = scene().createObject(L"図形", layer, 0, 299);
    set(*object->effects[0], L"サイズ", "200");
    for (Effect::EffectItem* item : object->effects.at(1)->items) {
        auto* number = dynamic_cast<Effect::EffectItemNumber*>(item);
        if (!number) continue;
        if (item->name == L"X") {
            number->setMovement(Effect::Movements::find(L"直線移動"), object->getObjectFrames());
            number->setValue(-900, 0);
            number->setValue(900, 1);
        } else if (item->name == L"Y") {
            number->setValue(y, 0);
        }
    }
    return object;
}

void clearScene() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshLanes = 1;
    for (std::int32_t layer = 0; layer < scene().getLaneCount(); ++layer)
        for (const auto& object : std::vector(scene().getLayerLane(layer).objects)) scene().detachObject(*object);
    scene().width = static_cast<std::int32_t>(kWidth);
    scene().height = static_cast<std::int32_t>(kHeight);
}

// Renders the frame and waits for it.
void renderFrame(std::int32_t frame) {
    Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
    render->video().requestRenderingFrame(Render::kTaskOther, scene().id, frame,
                                          [](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {});
    render->video().flush();
}

// Seconds a frame over a run of frames from `first`.
double frameSeconds(std::int32_t first, std::int32_t count) {
    const auto start = std::chrono::steady_clock::now();
    for (std::int32_t f = first; f < first + count; ++f) renderFrame(f);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

void measureMotionBlur(benchmark::State& state, Effect::EffectBase& blur, std::int32_t n) {
    // The same frames without the filter first.
    blur.disable = 1;
    renderFrame(1);
    const double plain = frameSeconds(2, 10);
    blur.disable = 0;
    std::int32_t frame = 10;
    renderFrame(frame++);
    for (auto _ : state) {
        renderFrame(frame);
        frame = frame >= 298 ? 10 : frame + 1;
    }
    Cache::CacheService* caches = Cache::CacheService::instance();
    if (!caches || !caches->vram.getEffectResource(blur.instanceNumber, kWidth, kHeight))
        return state.SkipWithError("no trail kept in the VRAM cache");
    const double blurred = frameSeconds(frame, 3);
    const double multiple = plain > 0 ? blurred / plain : 0;
    state.counters["multiple"] = multiple;
    state.SetLabel("plain frame " + std::to_string(plain * 1000) + " ms");
    // A sub-frame draws the object into the trail where the plain frame draws it into the frame, and the
    // trail fades once a frame: about one plain frame a sub-frame, far below the bound.
    if (multiple > 6.0 * (n + 1)) state.SkipWithError("motion blur costs more than six plain frames a sub-frame");
}

void motionBlur(benchmark::State& state) {
    clearScene();
    auto blur = Effect::EffectService::instance()->createEffect(L"モーションブラー");
    const auto n = static_cast<std::int32_t>(state.range(0));
    set(*blur, L"分解能", std::to_string(n).c_str());
    {
        Edit::UpdateSection section = System::Singleton<Edit::EditService>::instance()->beginUpdateSection();
        section.refreshLanes = 1;
        movingFigure(0, 0)->effects.push_back(blur);
    }
    measureMotionBlur(state, *blur, n);
    clearScene();
}

void motionBlurFilterObject(benchmark::State& state) {
    clearScene();
    auto blur = Effect::EffectService::instance()->createEffect(L"モーションブラー");
    set(*blur, L"分解能", "10");
    {
        Edit::UpdateSection section = System::Singleton<Edit::EditService>::instance()->beginUpdateSection();
        section.refreshLanes = 1;
        for (std::int32_t layer = 0; layer < 10; ++layer) movingFigure(layer, -450 + 100 * layer);
        std::shared_ptr<Edit::Object> control = scene().createObject(L"フィルタオブジェクト", 10, 0, 299);
        control->effects.push_back(blur);
    }
    measureMotionBlur(state, *blur, 10);
    clearScene();
}

BENCHMARK(motionBlur)->Arg(1)->Arg(10)->Arg(100)->ArgName("resolution")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(motionBlurFilterObject)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Bench::runInProgram("mobrix-spread-bench", [] {
        benchmark::AddCustomContext("renderer", System::wideToUtf8(gpu().gpuName));
        benchmark::RunSpecifiedBenchmarks();
    });
    benchmark::Shutdown();
    return 0;
}
