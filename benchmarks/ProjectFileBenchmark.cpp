// Saving and loading a project file of 10,000 objects with three effects each (an input with two items,
// its output with three and a filter with one), spread over 20 layers of one scene.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "edit/EffectRegistry.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/ProjectFile.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace {

class BenchEffect : public Effect::EffectBase {
public:
    BenchEffect(const wchar_t* key, std::uint8_t effectKind, int itemCount) : itemCount_(itemCount) {
        name = key;
        kind = effectKind;
        media = kVideo;
        subMedia = kVideo;
        static const wchar_t* names[] = {L"X", L"Y", L"Z"};
        for (int i = 0; i < itemCount; ++i)
            items_.push_back(std::make_unique<Effect::EffectItemNumber>(items, names[i], 0.0, -10000.0, 10000.0, 0.1));
    }
    std::shared_ptr<Effect::EffectBase> newInstance() const override {
        return std::make_shared<BenchEffect>(name, kind, itemCount_);
    }

private:
    int itemCount_;
    std::vector<std::unique_ptr<Effect::EffectItemNumber>> items_;
};

class BenchRegistry : public Edit::EffectRegistry {
public:
    BenchRegistry() {
        prototypes_.emplace(L"図形", std::make_shared<BenchEffect>(L"図形", Effect::EffectBase::kInput, 2));
        prototypes_.emplace(L"標準描画", std::make_shared<BenchEffect>(L"標準描画", Effect::EffectBase::kOutput, 3));
        prototypes_.emplace(L"ぼかし", std::make_shared<BenchEffect>(L"ぼかし", Effect::EffectBase::kFilter, 1));
        Edit::EffectRegistry::setInstance(this);
    }
    ~BenchRegistry() override { Edit::EffectRegistry::setInstance(nullptr); }

    const Effect::EffectDefine& findEffect(const std::wstring& name) override {
        const auto found = prototypes_.find(name);
        if (found == prototypes_.end())
            throw System::Exception::fromMessage("Effect::EffectService::findEffect", "not found effect.", nullptr);
        return *reinterpret_cast<const Effect::EffectDefine*>(found->second.get());
    }
    const Effect::EffectDefine& getOutputEffect(const Effect::EffectDefine&) override { return findEffect(L"標準描画"); }
    const Effect::EffectBase& getPrototype(const Effect::EffectDefine& define) override { return of(define); }
    std::shared_ptr<Effect::EffectBase> createEffect(const Effect::EffectDefine& define) override {
        return of(define).newInstance();
    }
    void loadDefaultFile(const Effect::EffectDefine&) override {}
    const Effect::EffectBase* getOutputDefault(const Effect::EffectDefine&) override { return nullptr; }

private:
    static const Effect::EffectBase& of(const Effect::EffectDefine& define) {
        return *reinterpret_cast<const Effect::EffectBase*>(&define);
    }
    std::map<std::wstring, std::shared_ptr<BenchEffect>> prototypes_;
};

constexpr int kObjects = 10000;
constexpr int kLayers = 20;

struct Fixture {
    Fixture() : folder(std::filesystem::temp_directory_path() / ("mobrix-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder);
        path = System::utf8ToWide((folder / "bench.mbp2").string());
        System::Log::setHandler([](const System::Log::Type&, const char*, const char*) {});
        Edit::Scene& scene = *project.findOrCreateScene(0);
        for (int i = 0; i < kObjects; ++i) {
            const int layer = i % kLayers;
            const int start = (i / kLayers) * 100;
            auto object = scene.createObject(L"図形", layer, start, start + 89);
            object->setEffectByName(L"ぼかし");
            object->insertSection(start + 45, nullptr);
        }
        scene.updateLayerLanes();
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    BenchRegistry registry;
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
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.folder / "bench.mbp2"));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state) {
    Fixture& f = fixture();
    Edit::ProjectFile::saveFile(f.project, f.path);
    for (auto _ : state) {
        Edit::Project project;
        Edit::ProjectFile::loadFile(project, f.path);
        benchmark::DoNotOptimize(project.scenes.size());
    }
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
