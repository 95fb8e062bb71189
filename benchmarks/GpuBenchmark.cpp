// The GPU layer under the load of one 1920 × 1080 frame in the working format: a copy pass, a 17-tap
// separable pass (two passes), and an upload and a read-back of a 1080p image. Every iteration waits for
// the driver to finish, so the times are the work, not the queueing. The renderer is printed in the
// context block; run with --benchmark_repetitions=5 for medians.

#include <memory>
#include <vector>

#include "benchmarks/GpuBenchmarkSetup.h"
#include "media/ConstantBufferCommon.h"
#include "media/ImageBuffer.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"

namespace {

using Bench::kHeight;
using Bench::kWidth;

// One 17-tap pass along x or y: the centre and eight pairs of taps, weights in a constant buffer, Load
// with the position clamped to the image.
const char* const kBlur17 = R"(
cbuffer Constant : register(b0) { float4 weights[9]; int2 direction; int2 limit; };
Texture2D texture0 : register(t0);
float4 main(float4 pos : SV_Position) : SV_Target {
    int2 p = int2(pos.xy);
    float4 sum = texture0.Load(int3(p, 0)) * weights[0].x;
    [unroll] for (int k = 1; k <= 8; ++k) {
        int2 d = direction * k;
        sum += (texture0.Load(int3(clamp(p + d, int2(0, 0), limit), 0)) +
                texture0.Load(int3(clamp(p - d, int2(0, 0), limit), 0))) * weights[k].x;
    }
    return sum;
}
)";

struct Gpu1080 : Bench::GpuServices {
    std::unique_ptr<Media::PixelShader> blur;
    std::shared_ptr<Media::ImageBuffer> image;

    Gpu1080() {
        blur = std::make_unique<Media::PixelShader>();
        blur->compileFromMemory("blur17.hlsl", kBlur17, "main");
        image = Media::ImageBuffer::makeShared(10, kWidth, kHeight);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(image->row(y));
            for (std::uint32_t i = 0; i < kWidth * 4; ++i) row[i] = static_cast<std::uint16_t>(0x3000 + (i + y) % 1024);
        }
    }
};

Gpu1080& gpu() { return Bench::fixture<Gpu1080>(); }

void copyFrame(benchmark::State& state) {
    Gpu1080& g = gpu();
    Media::ResourceBuffer source(0, 0);
    source.uploadImage(*g.image);
    Media::ResourceBuffer target(kWidth, kHeight);
    Media::PixelShader& copy = g.service->builtinPixelShader(2);
    for (auto _ : state) {
        copy.drawNoConstant(target, source, nullptr);
        g.service->context->finish();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(copyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void separable17(benchmark::State& state) {
    Gpu1080& g = gpu();
    Media::ResourceBuffer source(0, 0);
    source.uploadImage(*g.image);
    Media::ResourceBuffer between(kWidth, kHeight);
    Media::ResourceBuffer target(kWidth, kHeight);
    struct Constants {
        float weights[9][4];  // one register a weight
        std::int32_t direction[2];
        std::int32_t limit[2];
    };
    Media::ConstantBuffer<Constants> horizontal, vertical;
    for (Media::ConstantBuffer<Constants>* c : {&horizontal, &vertical}) {
        for (int i = 0; i < 9; ++i) c->data.weights[i][0] = 1.0f / 17;
        c->data.limit[0] = kWidth - 1;
        c->data.limit[1] = kHeight - 1;
        c->create();
    }
    horizontal.data.direction[0] = 1;
    vertical.data.direction[1] = 1;
    horizontal.update();
    vertical.update();
    for (auto _ : state) {
        g.blur->draw(between, source, horizontal, nullptr);
        g.blur->draw(target, between, vertical, nullptr);
        g.service->context->finish();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(separable17)->Unit(benchmark::kMillisecond)->UseRealTime();

void uploadImage(benchmark::State& state) {
    Gpu1080& g = gpu();
    for (auto _ : state) {
        Media::ResourceBuffer buffer(0, 0);
        buffer.uploadImage(*g.image);
        g.service->context->finish();
    }
    state.SetBytesProcessed(state.iterations() * g.image->size);
}
BENCHMARK(uploadImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void readBackImage(benchmark::State& state) {
    Gpu1080& g = gpu();
    Media::RenderBuffer frame;
    frame.createTexture2D(kWidth, kHeight);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    g.service->context->clearRenderTargetView(frame.createRenderTargetView(), grey);
    for (auto _ : state) {
        std::shared_ptr<Media::ImageBuffer> read = frame.copyToImage();
        benchmark::DoNotOptimize(read->data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 8);
}
BENCHMARK(readBackImage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return Bench::runBenchmarks<Gpu1080>(argc, argv); }
