// Saving and loading a project file of 10,000 objects with three effects each (an input with two items,
// its output with three and a filter with one), spread over 20 layers of one scene.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "BenchRegistry.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/file/ProjectFile.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace {

// Times whole-file saves and loads against one shared project, which the first benchmark to run
// builds through fixture() before its timed loop. Both benchmarks use the same file path in a
// per-process temporary folder, which lasts until the fixture is destroyed at program exit.
constexpr int kObjects = 10000;
constexpr int kLayers = 20;

struct Fixture {
    Fixture() : folder(std::filesystem::temp_directory_path() / ("mobrix-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder);
        path = System::utf8ToWide((folder / "bench.mbp2").string());
        // The empty handler drops log output, and nothing here puts the previous one back.
        System::Log::setHandler([](const System::Log::Type&, const char*, const char*) {});
        Edit::Scene& scene = *project.findOrCreateScene(0);
        for (int i = 0; i < kObjects; ++i) {
            const int layer = i % kLayers;
            // Objects on a layer start 100 frames apart and end at start + 89, so they never
            // overlap: i = 45 gives layer 5, frames 200 to 289.
            const int start = (i / kLayers) * 100;
            auto object = scene.createObject(L"図形", layer, start, start + 89);
            object->setEffectByName(L"ぼかし");
            object->insertSection(start + 45, nullptr);
        }
        scene.updateLayerLanes();
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    // Declared before project, so the effects are registered before the project exists and outlive
    // it on destruction.
    Bench::BenchRegistry registry{{L"図形", Effect::EffectBase::kInput, 2},
                                  {L"標準描画", Effect::EffectBase::kOutput, 3},
                                  {L"ぼかし", Effect::EffectBase::kFilter, 1}};
    Edit::Project project;
    std::filesystem::path folder;
    std::wstring path;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_SaveProject(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) Edit::ProjectFile::saveFile(f.project, f.path);
    // Read after the loop, so the size query is not timed.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.folder / "bench.mbp2"));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state) {
    Fixture& f = fixture();
    // Saves first so that loading also works when this benchmark is run alone.
    Edit::ProjectFile::saveFile(f.project, f.path);
    for (auto _ : state) {
        // A new project for each load keeps scenes from piling up; its construction and
        // destruction count in the measured time.
        Edit::Project project;
        Edit::ProjectFile::loadFile(project, f.path);
        benchmark::DoNotOptimize(project.scenes.size());
    }
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
