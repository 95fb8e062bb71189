// The script API's GPU paths on a script filter run on the real engines: 4096 pixel reads of a 64 × 64
// object after the first (the kept copy: no draw), 1000 single-pixel writes (one dispatch each), one pixel
// shader pass on 256 × 256 and one text layout. Each reports the draws and dispatches a run makes, from the
// context's call counts.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GpuBenchmarkSetup.h"
#include "app/ScriptHooks.h"
#include "effects/ScriptEffectKinds.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/DeviceContext.h"
#include "render/RenderSection.h"
#include "script/ScriptService.h"
#include "system/Singleton.h"

namespace {

struct ScriptFixture : Bench::GpuServices {
    ScriptFixture() { App::installScriptHooks(); }
    ~ScriptFixture() { App::removeScriptHooks(); }
    System::Singleton<Plugin::ScriptService> scripts;
};

struct Run {
    std::shared_ptr<Effect::ScriptFilter> prototype;
    std::shared_ptr<Effect::ScriptFilter> effect;
    Render::RenderSection section;

    explicit Run(const std::string& text) {
        prototype = std::make_shared<Effect::ScriptFilter>();
        prototype->createCommonResource();
        prototype->setScriptSource({L"Bench", "--script:luaJIT\n" + text}, L"/b", nullptr, nullptr);
        effect = std::static_pointer_cast<Effect::ScriptFilter>(prototype->newInstance());
        effect->shareResource(*prototype);
    }
    void once(std::uint32_t side) {
        std::unique_ptr<Media::ResourceBuffer> out;
        effect->filterVideo(out, section, std::make_unique<Media::ResourceBuffer>(side, side));
    }
};

void report(benchmark::State& state, const Platform::Gpu::DeviceContext::CallCounts& before,
            const Platform::Gpu::DeviceContext::CallCounts& after, std::uint64_t runs) {
    state.counters["draws/run"] = static_cast<double>(after.draw - before.draw) / static_cast<double>(runs);
    state.counters["dispatches/run"] =
        static_cast<double>(after.dispatch - before.dispatch) / static_cast<double>(runs);
}

void measure(benchmark::State& state, const std::string& text, std::uint32_t side) {
    ScriptFixture& f = Bench::fixture<ScriptFixture>();
    Run run(text);
    run.once(side);
    const auto before = f.service->context->callCounts();
    std::uint64_t runs = 0;
    for (auto _ : state) {
        run.once(side);
        ++runs;
    }
    report(state, before, f.service->context->callCounts(), runs);
}

void BM_GetPixel4096(benchmark::State& state) {
    // One read builds the copy; the 4096 after it are memory reads.
    measure(
        state,
        "obj.getpixel(0, 0)\nlocal s = 0\nfor i = 0, 4095 do s = s + obj.getpixel(i % 64, math.floor(i / 64)) end\n",
        64);
}
BENCHMARK(BM_GetPixel4096);

void BM_PutPixel1000(benchmark::State& state) {
    measure(state, "for i = 0, 999 do obj.putpixel(i % 64, math.floor(i / 64), 0xff0000, 1) end\n", 64);
}
BENCHMARK(BM_PutPixel1000);

void BM_PixelShader256(benchmark::State& state) {
    measure(state,
            "--[[pixelshader@inv:\nTexture2D s : register(t0);\nfloat4 inv(float4 p : SV_Position) : SV_Target "
            "{ float4 c = s.Load(int3(p.xy, 0)); return float4(c.a - c.rgb, c.a); }\n]]\n"
            "obj.pixelshader('inv', 'object', 'object')\n",
            256);
}
BENCHMARK(BM_PixelShader256);

}  // namespace

int main(int argc, char** argv) { return Bench::runBenchmarks<ScriptFixture>(argc, argv); }
