// Movement modes are shared and immutable: evaluating every mode from many threads at once gives the
// values one thread gives.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/Movements.h"

namespace {

using Effect::EffectItemNumber;

// Evaluates one track per builtin movement, first on a single thread for the reference values,
// then on eight threads at once over the same tracks. In Track, items comes first because the
// numbers are constructed with it, and the group holds pointers to x, y and z, so a Track must
// stay at its address; the test keeps each one behind a unique_ptr.
struct Track {
    std::vector<Effect::EffectItem*> items;
    EffectItemNumber x{items, L"X", 0, -1000, 1000, 0.01};
    EffectItemNumber y{items, L"Y", 0, -1000, 1000, 0.01};
    EffectItemNumber z{items, L"Z", 0, -1000, 1000, 0.01};
    Effect::EffectItemNumberGroup group{items, L"Group", {&x, &y, &z}};
};

TEST(MovementConcurrency, ModesGiveTheSameValuesOnEveryThread) {
    const EffectTest::TestObject object{5, 125, {30, 70}};
    std::vector<std::unique_ptr<Track>> tracks;
    for (const auto& movement : Effect::Movements::builtin()) {
        auto track = std::make_unique<Track>();
        track->x.chooseMovement(*movement, object.frames());
        // Two midpoints and the two ends make four points; x gets -20, -7, 6 and 19.
        for (std::int32_t i = 0; i < 4; ++i) {
            track->x.setValue(i * 13.0 - 20, i);
            track->y.setValue(i * -7.0, i);
            track->z.setValue(i * i * 2.0, i);
        }
        if (movement->timeControl) track->x.timeCurve = {0.3, 0.1, 0.2, 0.4};
        tracks.push_back(std::move(track));
    }
    auto evaluate = [&](std::vector<double>& out) {
        out.clear();
        for (const auto& track : tracks) {
            // 0.5 is exact in binary, so the loop hits 125 itself: 241 samples per track.
            for (double t = object.first; t <= object.last; t += 0.5) {
                const Effect::FrameContext context = object.at(t, 3, 1);
                out.push_back(track->x.getValue(context) + track->y.getValue(context) + track->z.getValue(context));
            }
        }
    };
    std::vector<double> expected;
    evaluate(expected);

    constexpr int kThreads = 8;
    // Sized before the threads start, so each writes its own element and nothing reallocates under
    // them.
    std::vector<std::vector<double>> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { evaluate(results[i]); });
    for (std::thread& thread : threads) thread.join();
    // Compared exactly, without tolerance, and only after every thread has been joined.
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(results[i], expected) << "thread " << i;
}

}  // namespace
