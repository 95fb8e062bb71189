// One opening of a menu of the bar: every enable, check and text rule of all five main menus and every
// item list run. The rules read the target objects, the cursor and the selection, so the scene is large:
// 10,000 objects on 100 layers, 1,000 of them selected, the focus object under the cursor. The median must
// stay well under a frame (16 ms).
//
//     bench_MenuRefreshBenchmark --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include "BenchRegistry.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "menu/MainMenu.h"
#include "system/Singleton.h"
#include "window/WindowMenuManager.h"

namespace {

struct Fixture {
    Fixture() {
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        {
            Edit::UpdateSection section = edit.beginUpdateSection();
            for (std::int32_t layer = 0; layer < 100; ++layer)
                for (std::int32_t i = 0; i < 100; ++i)
                    edit.currentScene->createObject(L"図形", layer, i * 100, i * 100 + 49);
            section.refreshLanes = 1;
        }
        Edit::Scene& scene = *edit.currentScene;
        for (std::int32_t layer = 0; layer < 100; layer += 10)
            for (const auto& object : scene.getLayerLane(layer).objects) edit.selectObject(object, false);
        edit.setCurrentFrame(5020);
        edit.setFocusObject(scene.getLayerLane(50).findObject(5020));
    }
    ~Fixture() {
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        edit.clearSelection(false);
        edit.setFocusObject(nullptr);
        Edit::UpdateSection section = edit.beginUpdateSection();
        edit.currentScene->undoHistory = {};
        edit.currentScene->clear();
    }

    Bench::BenchRegistry registry{{L"図形", Effect::EffectBase::kInput, 2},
                                  {L"標準描画", Effect::EffectBase::kOutput, 2}};
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editGuard;
};

void BM_MenuRefresh(benchmark::State& state) {
    Fixture fixture;
    Window::WindowMenuManager bar;
    Menu::MainMenu menus(bar);
    const Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
    if (scene.selection.objects.size() != 1000) state.SkipWithError("the selection is not 1,000 objects");
    for (auto _ : state) bar.refresh();
    state.counters["objects"] = 10000;
    state.counters["selected"] = static_cast<double>(scene.selection.objects.size());
}

}  // namespace

BENCHMARK(BM_MenuRefresh)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
