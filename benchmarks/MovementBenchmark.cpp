// Evaluating number items at frames through every movement mode: 1,000,000 values per iteration, spread
// evenly over the nine built-in modes (items in a linked X/Y/Z group, an object with three sections).

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/FrameContext.h"
#include "effect/Movements.h"

namespace {

// Measures how fast number items turn a frame into a value, with one linked X/Y/Z set per built-in
// movement. makeTracks prepares the sets in the order of the built-in list, and evaluate runs the
// timed loop over the X items that the two benchmarks pass it: all of them, or one picked by
// index. Members are built in declaration order, so the item list must stay first and the group,
// which takes the addresses of the three items, last.
struct Track {
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
    Effect::EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
    Effect::EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
    Effect::EffectItemNumberGroup group{items, L"Group", {&x, &y, &z}};
};

constexpr int kValues = 1000000;
const std::vector<std::int32_t> kMidpoints = {100, 250};
const Effect::ObjectFrames kObject{1000, 1400, kMidpoints};

std::vector<std::unique_ptr<Track>> makeTracks() {
    // Held by pointer because the group was given the addresses of its items, so a Track must not
    // move when the vector grows.
    std::vector<std::unique_ptr<Track>> tracks;
    for (const auto& movement : Effect::Movements::builtin()) {
        auto track = std::make_unique<Track>();
        track->x.chooseMovement(*movement, kObject);
        // Three sections have four ends, hence indexes 0 to 3; X gets -200, -70, 60 and 190.
        for (std::int32_t i = 0; i < 4; ++i) {
            track->x.setValue(i * 130.0 - 200, i);
            track->y.setValue(i * -70.0, i);
            track->z.setValue(i * i * 20.0, i);
        }
        if (movement->timeControl) track->x.timeCurve = {0.3, 0.1, 0.2, 0.4};
        tracks.push_back(std::move(track));
    }
    return tracks;
}

void evaluate(benchmark::State& state, const std::vector<const Effect::EffectItemNumber*>& items) {
    // Integer division: nine items get 111,111 values each, 999,999 in total, so the processed
    // count below uses the product instead of kValues. The list must not be empty.
    const int perItem = kValues / static_cast<int>(items.size());
    for (auto _ : state) {
        double sum = 0;
        for (const Effect::EffectItemNumber* item : items) {
            for (int i = 0; i < perItem; ++i) {
                // The object covers 401 frames counting both ends, so the modulo walks frames 1000
                // to 1400 and starts over.
                const Effect::FrameContext context = Effect::FrameContext::at(kObject, 1000 + (i % 401), 2, 0);
                sum += item->getValue(context);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * perItem * static_cast<std::int64_t>(items.size()));
}

void AllModes(benchmark::State& state) {
    static const auto tracks = makeTracks();
    std::vector<const Effect::EffectItemNumber*> items;
    for (const auto& track : tracks) items.push_back(&track->x);
    evaluate(state, items);
}
BENCHMARK(AllModes)->Unit(benchmark::kMillisecond);

void OneMode(benchmark::State& state) {
    static const auto tracks = makeTracks();
    const auto& track = tracks[static_cast<std::size_t>(state.range(0))];
    evaluate(state, {&track->x});
}
// 0 移動無し, 1 再生範囲, 2 直線移動, 3 直線移動(時間制御), 4 補間移動, 5 補間移動(時間制御), 6 ランダム移動,
// 7 瞬間移動, 8 移動量指定.
BENCHMARK(OneMode)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
