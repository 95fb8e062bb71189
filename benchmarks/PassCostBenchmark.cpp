// What one full-frame pass costs on this renderer, by what it does per pixel: a copy with the guarded texel
// load of the built-in shaders (size query and bounds test per load) against a plain load, into the
// working format and into 8 bits; three taps along a column by guarded clamped loads, by loads clamped with
// the size from the constants (in a loop and written out), and by one bilinear pair and one load; the nine
// loads of a 3 × 3 window in one pass (on a software rasterizer no cheaper than two passes of three); the
// object drawing's sampling with explicit gradients against the top level, and the top level read turned
// (a picture turned on the frame reads its texture across the rows); and making a frame-sized texture.
// Each iteration draws and waits for the driver; process_cpu_ms is the CPU time of every thread of the
// process (the rasterizer's too) an iteration.

#include <ctime>
#include <memory>
#include <string>

#include "benchmarks/GpuBenchmarkSetup.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"

namespace {

using Bench::kHeight;
using Bench::kWidth;

// Compares ways of reading a texture by drawing a frame-sized source through one pixel shader at a
// time. pass compiles the chosen entry from this text, binds the sampler and constants, then draws
// and finishes once per iteration, into either the working-format or the 8-bit target. The rows
// share one fixture holding the textures and constants, and two further rows time a resource copy
// and the creation of a texture instead.
constexpr const char* kShaders = R"(
Texture2D<float4> texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer Constant : register(b0) { int width; int height; int range; float divide; };

float4 guarded(int2 p) {
    uint w, h;
    texture0.GetDimensions(w, h);
    if (p.x < 0 || p.y < 0 || p.x >= (int)w || p.y >= (int)h) return float4(0, 0, 0, 0);
    return texture0.Load(int3(p, 0));
}
float4 guardedClamped(int2 p) {
    uint w, h;
    texture0.GetDimensions(w, h);
    return texture0.Load(int3(clamp(p, int2(0, 0), int2((int)w - 1, (int)h - 1)), 0));
}
float4 copyGuarded(float4 pos : SV_Position) : SV_Target0 { return guarded(int2(pos.xy)); }
float4 copyPlain(float4 pos : SV_Position) : SV_Target0 { return texture0.Load(int3(int2(pos.xy), 0)); }
float4 opaquePlain(float4 pos : SV_Position) : SV_Target0 {
    return float4(texture0.Load(int3(int2(pos.xy), 0)).rgb, 1);
}
float4 taps3Guarded(float4 pos : SV_Position) : SV_Target0 {
    float4 sum = 0;
    [loop] for (int k = -range; k <= range; ++k) sum += guardedClamped(int2(pos.xy) + int2(0, k));
    return sum * divide;
}
float4 taps3Constants(float4 pos : SV_Position) : SV_Target0 {
    float4 sum = 0;
    int2 p = int2(pos.xy);
    [loop] for (int k = -range; k <= range; ++k)
        sum += texture0.Load(int3(p.x, clamp(p.y + k, 0, height - 1), 0));
    return sum * divide;
}
float4 taps3Paired(float4 pos : SV_Position) : SV_Target0 {
    float2 uv = pos.xy / float2(width, height);
    float4 pair = texture0.SampleLevel(sampler0, uv - float2(0, 0.5 / height), 0) * 2;
    int2 p = int2(pos.xy);
    return (pair + texture0.Load(int3(p.x, min(p.y + 1, height - 1), 0))) * divide;
}
float4 taps3Unrolled(float4 pos : SV_Position) : SV_Target0 {
    int2 p = int2(pos.xy);
    float4 sum = texture0.Load(int3(p.x, max(p.y - 1, 0), 0));
    sum += texture0.Load(int3(p, 0));
    sum += texture0.Load(int3(p.x, min(p.y + 1, height - 1), 0));
    return sum * divide;
}
float4 box3x3Unrolled(float4 pos : SV_Position) : SV_Target0 {
    int2 p = int2(pos.xy);
    int x0 = max(p.x - 1, 0), x2 = min(p.x + 1, width - 1);
    int y0 = max(p.y - 1, 0), y2 = min(p.y + 1, height - 1);
    float4 sum = texture0.Load(int3(x0, y0, 0)) + texture0.Load(int3(p.x, y0, 0)) + texture0.Load(int3(x2, y0, 0));
    sum += texture0.Load(int3(x0, p.y, 0)) + texture0.Load(int3(p, 0)) + texture0.Load(int3(x2, p.y, 0));
    sum += texture0.Load(int3(x0, y2, 0)) + texture0.Load(int3(p.x, y2, 0)) + texture0.Load(int3(x2, y2, 0));
    return sum * (1.0 / 9);
}
float4 sampleLevelTurned(float4 pos : SV_Position) : SV_Target0 {
    // The source shown at 75 % and turned by 37 degrees about the centre, every pixel inside it.
    float2 c = (pos.xy - float2(width, height) * 0.5) * 0.5;
    float2 t = float2(0.7986 * c.x + 0.6018 * c.y, -0.6018 * c.x + 0.7986 * c.y) / 0.75;
    float2 uv = t / float2(width, height) + 0.5;
    float2 dx = ddx(uv), dy = ddy(uv);
    float4 sum = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) sum += texture0.SampleLevel(sampler0, uv + (i - 0.5) * dx / 2 + (j - 0.5) * dy / 2, 0);
    return sum / 4;
}
float4 sampleGrad(float4 pos : SV_Position, float2 uv : TEXCOORD) : SV_Target0 {
    float2 dx = ddx(uv) * 1.4, dy = ddy(uv) * 1.4;
    float4 sum = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) sum += texture0.SampleGrad(sampler0, uv + (i - 0.5) * dx / 2 + (j - 0.5) * dy / 2, dx / 2, dy / 2);
    return sum / 4;
}
float4 sampleLevel(float4 pos : SV_Position, float2 uv : TEXCOORD) : SV_Target0 {
    float2 dx = ddx(uv) * 1.4, dy = ddy(uv) * 1.4;
    float4 sum = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) sum += texture0.SampleLevel(sampler0, uv + (i - 0.5) * dx / 2 + (j - 0.5) * dy / 2, 0);
    return sum / 4;
}
)";

struct PassFixture : Bench::GpuServices {
    std::unique_ptr<Media::ResourceBuffer> source;
    std::unique_ptr<Media::ResourceBuffer> target;
    std::unique_ptr<Media::RenderBuffer> target8;
    // Mirrors the shader's cbuffer field by field: three 32-bit integers and a float fill one
    // 16-byte register, so order and types must change on both sides together.
    struct Constants {
        std::int32_t width, height, range;
        float divide;
    };
    Media::ConstantBuffer<Constants> constants;

    PassFixture() {
        source = std::make_unique<Media::ResourceBuffer>(kWidth, kHeight);
        const float grey[4] = {0.25f, 0.5f, 0.75f, 1};
        source->clear(grey);
        target = std::make_unique<Media::ResourceBuffer>(kWidth, kHeight);
        target8 = std::make_unique<Media::RenderBuffer>(88);
        target8->createTexture2D(kWidth, kHeight);
        constants.create();
        // A range of 1 makes the looped shaders visit offsets -1, 0 and 1, and 1/3 averages those
        // loads. The paired and unrolled shaders take three rows whatever the range, so they match
        // the loops only at this setting.
        constants.data = {static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight), 1, 1.0f / 3};
        constants.update();
    }
};

// Sums the CPU time of all threads, so it can run ahead of the wall clock: four threads busy for 5
// ms add 20 ms.
double processMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

PassFixture& fixture() { return Bench::fixture<PassFixture>(); }

void pass(benchmark::State& state, const char* entry, bool eightBit) {
    PassFixture& f = fixture();
    Media::PixelShader shader;
    shader.compileFromMemory("PassCostBenchmark.hlsl", kShaders, entry);
    // Slot 0 is the register s0 that the sampling entries read; entries built on Load alone do not
    // use it.
    const std::shared_ptr<Platform::Gpu::SamplerState> clamp = f.service->samplerStates->get(1);
    f.service->context->setSamplers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &clamp);
    const double start = processMs();
    for (auto _ : state) {
        f.service->context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &f.constants.buffer);
        if (eightBit) {
            shader.drawViewToRender(*f.target8, f.source->createShaderResourceView(), nullptr);
        } else {
            shader.drawNoConstant(*f.target, *f.source, nullptr);
        }
        // Without the wait an iteration could end before its drawing is done, and the time would
        // cover little more than issuing commands.
        f.service->context->finish();
    }
    state.counters["process_cpu_ms"] = (processMs() - start) / static_cast<double>(state.iterations());
}
// Source and target have the same size, so the bounds test passes for every pixel and both copies
// give the same picture; the difference is the price of the guard. Real time is used because the
// rasterizer may work on other threads, which the main thread's CPU time would miss.
BENCHMARK_CAPTURE(pass, copy_guarded, "copyGuarded", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pass, copy_plain, "copyPlain", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pass, to_8bit_guarded, "copyGuarded", true)->Unit(benchmark::kMillisecond)->UseRealTime();
// This entry forces alpha to 1, and the source was cleared with alpha 1, so the result matches the
// guarded row.
BENCHMARK_CAPTURE(pass, to_8bit_plain, "opaquePlain", true)->Unit(benchmark::kMillisecond)->UseRealTime();
// Clamping repeats the border row: at row 0 the three taps read rows 0, 0 and 1.
BENCHMARK_CAPTURE(pass, taps3_guarded, "taps3Guarded", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pass, taps3_constants, "taps3Constants", false)->Unit(benchmark::kMillisecond)->UseRealTime();
// Sampling half a texel up lands on the border between two rows, where a linear filter returns
// their mean; doubling it restores the sum. For row 10 the centre 10.5 becomes 10.0, giving rows 9
// and 10, and the single load adds row 11. This depends on a sampler that filters linearly and
// clamps at the edges.
BENCHMARK_CAPTURE(pass, taps3_paired, "taps3Paired", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pass, taps3_unrolled, "taps3Unrolled", false)->Unit(benchmark::kMillisecond)->UseRealTime();
// Clamped neighbours coincide at the borders, so at the top left corner texel (0, 0) counts four
// times. The weight 1/9 is fixed in the shader and ignores the constants.
BENCHMARK_CAPTURE(pass, box3x3_unrolled, "box3x3Unrolled", false)->Unit(benchmark::kMillisecond)->UseRealTime();
// Averages four samples at a quarter of the widened footprint to each side of the centre: (i -
// 0.5) / 2 gives -0.25 and 0.25. The next row samples the same positions at level 0, so the two
// differ only in the explicit gradients.
BENCHMARK_CAPTURE(pass, sample_grad_2x2, "sampleGrad", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pass, sample_level_2x2, "sampleLevel", false)->Unit(benchmark::kMillisecond)->UseRealTime();
// Coordinates come from the pixel position, not from TEXCOORD. One pixel to the right moves about
// 0.53 texels across and 0.40 up the source (0.5 / 0.75 times the cosine and sine), so a target
// row crosses many texture rows.
BENCHMARK_CAPTURE(pass, sample_level_2x2_turned, "sampleLevelTurned", false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void copyResource(benchmark::State& state) {
    PassFixture& f = fixture();
    for (auto _ : state) {
        // Both textures are made by the same constructor with the same size, which a
        // whole-resource copy needs.
        f.service->context->copyResource(f.target->texture, f.source->texture);
        f.service->context->finish();
    }
}
BENCHMARK(copyResource)->Unit(benchmark::kMillisecond)->UseRealTime();

void makeTexture(benchmark::State& state) {
    PassFixture& f = fixture();
    for (auto _ : state) {
        // The buffer lives until the end of the loop body, so its release after finish is timed
        // along with its creation.
        auto made = std::make_unique<Media::ResourceBuffer>(kWidth, kHeight);
        f.service->context->finish();
    }
}
BENCHMARK(makeTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return Bench::runBenchmarks<PassFixture>(argc, argv); }
