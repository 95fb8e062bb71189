#pragma once
// What the GPU benchmarks share: the Direct3D service with its state lists and built-in shaders, made
// once per program, the renderer named in the printed context, and a main that runs on the offscreen
// platform (the start-up warning about rasterizer-ordered views is a message box, answered unattended).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "media/Direct3DService.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/RasterizerStateList.h"
#include "media/pipeline/SamplerStateList.h"
#include "system/Utf8.h"

namespace Bench {

inline constexpr std::uint32_t kWidth = 1920;
inline constexpr std::uint32_t kHeight = 1080;

struct GpuServices {
    std::unique_ptr<Media::Direct3DService> service;
    std::unique_ptr<Shader::BlendStateList> blend;
    std::unique_ptr<Shader::SamplerStateList> sampler;
    std::unique_ptr<Shader::RasterizerStateList> rasterizer;
    std::unique_ptr<Shader::BuiltinShaderList> shaders;

    GpuServices() {
        Media::Direct3DSettings settings;
        settings.shadowBufferSize = 1024;
        service = std::make_unique<Media::Direct3DService>(settings);
        blend = std::make_unique<Shader::BlendStateList>();
        sampler = std::make_unique<Shader::SamplerStateList>();
        rasterizer = std::make_unique<Shader::RasterizerStateList>();
        service->blendStates = blend.get();
        service->samplerStates = sampler.get();
        service->rasterizerStates = rasterizer.get();
        shaders = std::make_unique<Shader::BuiltinShaderList>();
    }
};

// The program's one fixture of type F (derived from GpuServices), made on first use.
template <typename F>
F& fixture() {
    static F* made = [] {
        auto* f = new F();
        benchmark::AddCustomContext("renderer", System::wideToUtf8(f->service->gpuName));
        return f;
    }();
    return *made;
}

// The body of main: makes the fixture before the run, so that the renderer is in the printed context.
template <typename F>
int runBenchmarks(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fixture<F>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace Bench
