// The blend modes of the built-in shader set under the load of one 1920 × 1080 frame in the working format:
// an object image composited onto a copy of the frame by pixel shader 28, once per mode 0 to 12. Buffers
// and constants are made once; every iteration updates the constants, draws and waits for the driver, so
// the times are the work. Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only for medians.

#include <cmath>
#include <cstdint>
#include <memory>

#include "benchmarks/GpuBenchmarkSetup.h"
#include "media/ConstantBufferCommon.h"
#include "media/ImageBuffer.h"
#include "media/PixelShader.h"
#include "media/ResourceBuffer.h"

namespace {

using Bench::kHeight;
using Bench::kWidth;

struct BlendFixture : Bench::GpuServices {
    std::unique_ptr<Media::ResourceBuffer> object;
    std::unique_ptr<Media::ResourceBuffer> frame;
    std::unique_ptr<Media::ResourceBuffer> target;

    BlendFixture() {
        // A premultiplied object with varied alpha (half floats) and an opaque frame under it.
        object = upload([](std::uint32_t x, std::uint32_t y, int c) {
            const float a = static_cast<float>((x + y) % 256) / 255.0f;
            return c == 3 ? a : a * static_cast<float>((x * (c + 1) + y) % 256) / 255.0f;
        });
        frame = upload([](std::uint32_t x, std::uint32_t y, int c) {
            return c == 3 ? 1.0f : static_cast<float>((x + 2 * y + 64 * c) % 256) / 255.0f;
        });
        target = std::make_unique<Media::ResourceBuffer>(kWidth, kHeight);
    }

    template <typename F>
    std::unique_ptr<Media::ResourceBuffer> upload(F value) {
        auto image = Media::ImageBuffer::makeShared(10, kWidth, kHeight);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(image->row(y));
            for (std::uint32_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c) row[x * 4 + c] = toHalf(value(x, y, c));
        }
        auto buffer = std::make_unique<Media::ResourceBuffer>(0, 0);
        buffer->uploadImage(*image);
        return buffer;
    }

    // Values in 0..1 only: no infinities or subnormals to care about.
    static std::uint16_t toHalf(float v) {
        if (v <= 0) return 0;
        int exponent = 0;
        const float mantissa = std::frexp(v, &exponent);  // v = mantissa × 2^exponent, mantissa in [0.5, 1)
        const int biased = exponent - 1 + 15;
        if (biased <= 0) return 0;
        const auto bits = static_cast<std::uint32_t>((mantissa * 2 - 1) * 1024 + 0.5f);
        return static_cast<std::uint16_t>((biased << 10) + bits);
    }
};

BlendFixture& fixture() { return Bench::fixture<BlendFixture>(); }

void blendMode(benchmark::State& state) {
    BlendFixture& f = fixture();
    struct Constants {
        std::int32_t blend;
        float alpha;
        float padding[2];
    };
    Media::ConstantBuffer<Constants> constants;
    constants.create();
    constants.data.blend = static_cast<std::int32_t>(state.range(0));
    constants.data.alpha = 0.75f;
    Media::PixelShader& shader = f.shaders->pixelShader(28);
    for (auto _ : state) {
        constants.update();
        f.service->context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants.buffer);
        shader.draw2(*f.target, *f.object, *f.frame, f.blend->get(0));
        f.service->context->finish();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(blendMode)->DenseRange(0, 12)->ArgName("mode")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return Bench::runBenchmarks<BlendFixture>(argc, argv); }
