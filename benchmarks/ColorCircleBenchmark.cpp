// The colour window's circle image at 512 × 512: every move of a ring drag changes the hue, so what it
// rebuilds has to stay well inside a frame.

#include <benchmark/benchmark.h>

#include "component/setting/ColorCircle.h"

namespace {

void BM_ColorCircleImage512(benchmark::State& state) {
    const Component::ColorCircle::Geometry geometry = Component::ColorCircle::layout(514, 514);
    Media::ImageBuffer image(Media::ImageFormat::kRGBA);
    float hue = 0;
    for (auto _ : state) {
        hue = hue + 0.01f > 1 ? 0 : hue + 0.01f;
        Component::ColorCircle::buildImage(image, geometry, hue, 60);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_ColorCircleImage512)->Unit(benchmark::kMillisecond);

// What a ring drag rebuilds: the square of the new hue, the ring kept.
void BM_ColorCircleSquare512(benchmark::State& state) {
    const Component::ColorCircle::Geometry geometry = Component::ColorCircle::layout(514, 514);
    Media::ImageBuffer image(Media::ImageFormat::kRGBA);
    Component::ColorCircle::buildImage(image, geometry, 0, 60);
    float hue = 0;
    for (auto _ : state) {
        hue = hue + 0.01f > 1 ? 0 : hue + 0.01f;
        Component::ColorCircle::buildSquare(image, geometry, hue);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_ColorCircleSquare512)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
