// Moving one object of a large scene as an edit command: the section, the undo record, the lane update at
// the close and the commit, then undoing it. The cost should depend on the lane the object is on, not on
// the number of objects elsewhere in the scene.
//
//     bench_EditBenchmark --benchmark_counters_tabular=true
//
// Arguments: layers, objects per layer (100 x 100 is the scene of 10,000 objects).

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "BenchRegistry.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "system/Exception.h"
#include "system/Singleton.h"

namespace {

// The services and a scene of layers x perLayer objects, each 50 frames long with a 50-frame gap behind it.
struct Fixture {
    Fixture(std::int32_t layers, std::int32_t perLayer) {
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        Edit::UpdateSection section = edit.beginUpdateSection();
        for (std::int32_t layer = 0; layer < layers; ++layer)
            for (std::int32_t i = 0; i < perLayer; ++i)
                edit.currentScene->createObject(L"図形", layer, i * 100, i * 100 + 49);
        section.refreshLanes = 1;
    }
    ~Fixture() {
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        Edit::UpdateSection section = edit.beginUpdateSection();
        edit.currentScene->undoHistory = {};
        edit.currentScene->clear();
    }

    Bench::BenchRegistry registry{{L"図形", Effect::EffectBase::kInput, 2},
                                  {L"標準描画", Effect::EffectBase::kOutput, 2}};
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editGuard;
};

// Moves the object by 50 frames into the gap behind it as one edit command.
void moveCommand(Edit::EditService& edit, const std::shared_ptr<Edit::Object>& object, std::int32_t by) {
    edit.beginEdit();
    Edit::UpdateSection section = edit.beginUpdateSection();
    section.openUndoGroup().pushObjectUpdate(object);
    edit.currentScene->updateObjectFrameSection(*object, object->start + by, object->end + by);
    section.refreshLanes = 1;
    section.notifyObjectUpdated = 1;
    section.targetObject = object;
}

std::shared_ptr<Edit::Object> middleObject(Edit::Scene& scene, std::int32_t layers, std::int32_t perLayer) {
    return scene.getLayerLane(layers / 2).findObject((perLayer / 2) * 100);
}

void BM_MoveCommitUndo(benchmark::State& state) {
    const auto layers = static_cast<std::int32_t>(state.range(0));
    const auto perLayer = static_cast<std::int32_t>(state.range(1));
    Fixture fixture(layers, perLayer);
    Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
    Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
    const auto object = middleObject(*edit.currentScene, layers, perLayer);
    for (auto _ : state) {
        moveCommand(edit, object, 50);
        undo.undo();
    }
    if (object->start != (perLayer / 2) * 100) state.SkipWithError("the undo did not restore the object");
    state.counters["objects"] = static_cast<double>(layers) * perLayer;
    state.SetItemsProcessed(state.iterations());
}

void BM_MoveCommit(benchmark::State& state) {
    const auto layers = static_cast<std::int32_t>(state.range(0));
    const auto perLayer = static_cast<std::int32_t>(state.range(1));
    Fixture fixture(layers, perLayer);
    Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
    const auto object = middleObject(*edit.currentScene, layers, perLayer);
    std::int32_t by = 50;
    for (auto _ : state) {
        moveCommand(edit, object, by);
        by = -by;
    }
    state.counters["objects"] = static_cast<double>(layers) * perLayer;
    state.SetItemsProcessed(state.iterations());
}

void BM_Undo(benchmark::State& state) {
    const auto layers = static_cast<std::int32_t>(state.range(0));
    const auto perLayer = static_cast<std::int32_t>(state.range(1));
    Fixture fixture(layers, perLayer);
    Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
    Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
    const auto object = middleObject(*edit.currentScene, layers, perLayer);
    moveCommand(edit, object, 50);
    for (auto _ : state) {
        undo.undo();
        undo.redo();
    }
    state.counters["objects"] = static_cast<double>(layers) * perLayer;
    state.SetItemsProcessed(state.iterations() * 2);
}

// 10,000 objects on 100 layers, and the same lanes with 10 and 1,000 layers around them.
void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({100, 100})->Args({10, 100})->Args({1000, 100})->Args({100, 10})->Args({100, 1000});
}

}  // namespace

BENCHMARK(BM_MoveCommitUndo)->Apply(sizes);
BENCHMARK(BM_MoveCommit)->Apply(sizes);
BENCHMARK(BM_Undo)->Apply(sizes);

BENCHMARK_MAIN();
