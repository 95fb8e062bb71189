// The histogram panel's analysis of one still frame: the four channels of a 1920 × 1080 frame on one
// thread, as the event worker runs it after every edit-preview frame (it has to stay well inside a frame).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "component/info/HistogramComponent.h"

namespace {

void BM_FourHistogramsOf1080pFrame(benchmark::State& state) {
    Media::ImageBuffer frame(Media::ImageFormat::kRGBA);
    frame.allocate(1920, 1080);
    std::uint32_t seed = 1;
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        std::uint8_t* p = frame.row(y);
        for (std::uint32_t x = 0; x < frame.width * 4; ++x) {
            seed = seed * 1664525u + 1013904223u;
            p[x] = static_cast<std::uint8_t>(seed >> 24);
        }
    }
    Component::HistogramPane panes[] = {Component::HistogramPane({255, 255, 255}),
                                        Component::HistogramPane({255, 0, 0}), Component::HistogramPane({0, 255, 0}),
                                        Component::HistogramPane({0, 0, 255})};
    for (auto _ : state) {
        for (auto& pane : panes) pane.drawHistogram(frame);
        benchmark::DoNotOptimize(panes[0].statistics.average);
    }
}
BENCHMARK(BM_FourHistogramsOf1080pFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
