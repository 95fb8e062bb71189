// The shared blur (ぼかし's execute) on one 1920 × 1080 image in the working format, at radius 5, 20 and
// 100 (and 1, the reference composition's), on the paired-sample pixel path, the one-load-a-texel pixel
// path and the running-sum compute path, in the same-size repeated-edge mode
// so that every radius touches the same number of pixels. Each iteration blurs a fresh copy of the image
// (made outside the timing) and waits for the driver, so the times are the work. Compare with copyFrame
// of bench_GpuBenchmark, one copy pass over the same frame. sceneChange is one frame of シーンチェンジ at
// progress 0.5 between the image and a frame of the same size: クロスフェード (row 0, one blended draw) and
// 押し出し (row 6: a copy of the frame, a clear and two offset draws). Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only for medians.

#include <memory>

#include "benchmarks/GpuBenchmarkSetup.h"
#include "effects/BokashiFilter.h"
#include "effects/SceneChange.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"

namespace {

using Bench::kHeight;
using Bench::kWidth;
using Effect::BokashiFilter;

struct BlurFixture : Bench::GpuServices {
    BokashiFilter filter;
    Effect::SceneChange sceneChange;
    std::unique_ptr<Media::ResourceBuffer> source;

    BlurFixture() {
        filter.createResource();
        sceneChange.createResource();
        auto image = Media::ImageBuffer::makeShared(10, kWidth, kHeight);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(image->row(y));
            for (std::uint32_t i = 0; i < kWidth * 4; ++i) row[i] = static_cast<std::uint16_t>(0x3000 + (i + y) % 1024);
        }
        source = std::make_unique<Media::ResourceBuffer>(0, 0);
        source->uploadImage(*image);
    }
};

BlurFixture& fixture() { return Bench::fixture<BlurFixture>(); }

void blur(benchmark::State& state, BokashiFilter::Path path) {
    BlurFixture& f = fixture();
    const auto range = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Media::ResourceBuffer> input = f.source->clone();
        f.service->context->finish();
        state.ResumeTiming();
        std::unique_ptr<Media::ResourceBuffer> out =
            f.filter.execute(std::move(input), range, 0, BokashiFilter::kRepeat, path);
        f.service->context->finish();
        benchmark::DoNotOptimize(out.get());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void blurPixel(benchmark::State& state) { blur(state, BokashiFilter::Path::Pixel); }
void blurCompute(benchmark::State& state) { blur(state, BokashiFilter::Path::Compute); }
void blurPixelDirect(benchmark::State& state) { blur(state, BokashiFilter::Path::PixelDirect); }
// The three paths over the same ranges, so the figures sit side by side.
void blurRanges(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(5)->Arg(20)->Arg(100)->ArgName("range")->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(blurPixel)->Apply(blurRanges);
BENCHMARK(blurPixelDirect)->Apply(blurRanges);
BENCHMARK(blurCompute)->Apply(blurRanges);

void sceneChange(benchmark::State& state) {
    BlurFixture& f = fixture();
    Media::RenderBuffer frame;
    frame.createTexture2D(kWidth, kHeight);
    static constexpr float kAfter[4] = {0.1f, 0.3f, 0.9f, 1};
    f.service->context->clearRenderTargetView(frame.createRenderTargetView(), kAfter);
    std::unique_ptr<Media::ResourceBuffer> before = f.source->clone();
    Effect::SceneChange::SceneChangeParams params;
    params.effect = &f.sceneChange;
    params.resource = f.sceneChange.sharedResource();
    params.before = before.get();
    params.frame = &frame;
    params.t = 0.5f;
    const Effect::SceneChange::Kernel kernel =
        Effect::SceneChange::transitions()[static_cast<std::size_t>(state.range(0))].kernel;
    f.service->context->finish();
    for (auto _ : state) {
        kernel(params);
        f.service->context->finish();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(sceneChange)->Arg(0)->Arg(6)->ArgName("row")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return Bench::runBenchmarks<BlurFixture>(argc, argv); }
