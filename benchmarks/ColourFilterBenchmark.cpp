// The colour and pixel filters on one 1920 × 1080 image in the working format: 色調補正 (one pass; compare
// with copyFrame of bench_GpuBenchmark, one copy pass over the same frame), クロマキー at 境界補正 8 (17 × 17
// key-map taps per pixel), カラーキー at 境界補正 80 (its 161 × 161 box as two passes of 161 taps), ノイズ
// Type1 and Type6 (six octaves of eight lattice reads), ノイズ除去 at 範囲 8 (17 × 17 taps) and 画像合成
// shrinking a 3840 × 2160 image to 10 % (16 × 16 samples per pixel). Each iteration filters a fresh copy of
// the image (made outside the timing) and waits for the driver, so the times are the work. Run with
// --benchmark_repetitions=5 --benchmark_report_aggregates_only for medians.

#include <memory>

#include "benchmarks/GpuBenchmarkSetup.h"
#include "effects/ChromaKeyFilter.h"
#include "effects/ColorFilter.h"
#include "effects/ColorKeyFilter.h"
#include "effects/ImageComposite.h"
#include "effects/NoiseFilter.h"
#include "effects/NoiseReductionFilter.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"

namespace {

using Bench::kHeight;
using Bench::kWidth;

std::unique_ptr<Media::ResourceBuffer> pattern(std::uint32_t w, std::uint32_t h) {
    auto image = Media::ImageBuffer::makeShared(10, w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(image->row(y));
        for (std::uint32_t i = 0; i < w * 4; ++i) {
            // Colours of every kind, opaque (half-float 1.0 in alpha).
            row[i] = (i % 4 == 3) ? 0x3c00 : static_cast<std::uint16_t>(0x3000 + (i * 7 + y * 3) % 3072);
        }
    }
    auto buffer = std::make_unique<Media::ResourceBuffer>(0, 0);
    buffer->uploadImage(*image);
    return buffer;
}

struct ColourFixture : Bench::GpuServices {
    Effect::ColorFilter color;
    Effect::ChromaKeyFilter chromaKey;
    Effect::ColorKeyFilter colorKey;
    Effect::NoiseFilter noise;
    Effect::NoiseReductionFilter noiseReduction;
    Effect::ImageComposite composite;
    std::unique_ptr<Media::ResourceBuffer> source;
    Render::ResourceCache cache{std::int64_t(1) << 30};

    ColourFixture() {
        for (Effect::EffectBase* e : std::initializer_list<Effect::EffectBase*>{&color, &chromaKey, &colorKey, &noise,
                                                                                &noiseReduction, &composite})
            e->createResource();
        source = pattern(kWidth, kHeight);
        cache.insert("large", std::shared_ptr<Media::ResourceBuffer>(pattern(3840, 2160)), 3840 * 2160);
        color.hue.setValue(30, 0);
        color.saturation.setValue(150, 0);
        chromaKey.keyColor.setRgb(0x20c040);
        chromaKey.keyColor.noColor = 0;
        chromaKey.boundary.setValue(8, 0);
        colorKey.keyColor.setRgb(0x20c040);
        colorKey.keyColor.noColor = 0;
        colorKey.boundary.setValue(80, 0);
        noiseReduction.range.setValue(8, 0);
        composite.image.setFilePath(L"*large");
        composite.zoom.setValue(10, 0);
        composite.mode.value = 0;
    }
};

ColourFixture& fixture() { return Bench::fixture<ColourFixture>(); }

void run(benchmark::State& state, Effect::EffectBase& filter) {
    ColourFixture& f = fixture();
    Render::RenderSection section;
    section.resourceCache = &f.cache;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Media::ResourceBuffer> input = f.source->clone();
        f.service->context->finish();
        state.ResumeTiming();
        std::unique_ptr<Media::ResourceBuffer> out;
        filter.filterVideo(out, section, std::move(input));
        f.service->context->finish();
        benchmark::DoNotOptimize(out.get());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void colorCorrection(benchmark::State& state) { run(state, fixture().color); }
void chromaKeyBoundary8(benchmark::State& state) { run(state, fixture().chromaKey); }
void colorKeyBoundary80(benchmark::State& state) { run(state, fixture().colorKey); }
void noise(benchmark::State& state) {
    fixture().noise.noiseType.value = static_cast<std::int32_t>(state.range(0));
    run(state, fixture().noise);
}
void noiseReductionRange8(benchmark::State& state) { run(state, fixture().noiseReduction); }
void compositeShrunkToTenth(benchmark::State& state) { run(state, fixture().composite); }

BENCHMARK(colorCorrection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chromaKeyBoundary8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(colorKeyBoundary80)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(noise)->Arg(0)->Arg(5)->ArgName("type")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(noiseReductionRange8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(compositeShrunkToTenth)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return Bench::runBenchmarks<ColourFixture>(argc, argv); }
