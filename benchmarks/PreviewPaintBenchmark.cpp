// A 1920 × 1080 preview frame from the CPU image to the painted pane, as the edit preview does for every
// shown frame: the frame bitmap is made from the image (alpha ignored), then drawn into the pane's
// rectangle:
//   - Fit: into 960 × 540 with the box average (every source pixel counts);
//   - Actual: at 100 % by nearest-neighbour sampling into a 1920 × 1080 pane.
// Run with --benchmark_repetitions=5 for medians. Fit must stay well below 8 ms for 60 fps playback.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "media/ImageBuffer.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/draw2d/RenderTarget.h"

namespace {

namespace Draw2d = Platform::Draw2d;

Media::ImageBuffer frame() {
    Media::ImageBuffer image(Media::ImageFormat::kRGBA);
    image.allocate(1920, 1080);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::uint8_t* row = image.row(y);
        for (std::uint32_t x = 0; x < image.width; ++x) {
            row[4 * x + 0] = static_cast<std::uint8_t>(x);
            row[4 * x + 1] = static_cast<std::uint8_t>(y);
            row[4 * x + 2] = static_cast<std::uint8_t>(x ^ y);
            row[4 * x + 3] = 255;
        }
    }
    return image;
}

void paint(benchmark::State& state, std::uint32_t paneWidth, std::uint32_t paneHeight,
           Draw2d::Interpolation interpolation) {
    const Media::ImageBuffer image = frame();
    std::shared_ptr<Draw2d::Bitmap> pane;
    Draw2d::Bitmap::create(paneWidth, paneHeight, Draw2d::SurfaceFormat::Bgra32Premultiplied, &pane);
    auto target = Draw2d::RenderTarget::create();
    target->setTarget(pane);
    const Draw2d::Rect destination{0, 0, static_cast<float>(paneWidth), static_cast<float>(paneHeight)};
    for (auto _ : state) {
        const auto bitmap = image.createRenderTargetBitmap(*target, Draw2d::AlphaMode::Ignore);
        target->beginDraw();
        target->drawBitmap(*bitmap, &destination, 1.0f, interpolation);
        benchmark::DoNotOptimize(target->endDraw());
    }
}

void Fit(benchmark::State& state) { paint(state, 960, 540, Draw2d::Interpolation::BoxAverage); }
void Actual(benchmark::State& state) { paint(state, 1920, 1080, Draw2d::Interpolation::NearestNeighbor); }

}  // namespace

BENCHMARK(Fit)->Unit(benchmark::kMillisecond);
BENCHMARK(Actual)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
