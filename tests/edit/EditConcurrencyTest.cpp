// The edit lock under load: render-like readers walk the scene under the shared side while the main
// thread edits, moves the cursor and the focus; a writer is never kept waiting by readers that keep coming.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "EditTestSupport.h"
#include "edit/EditReadSection.h"
#include "edit/UpdateSection.h"

namespace {

using Clock = std::chrono::steady_clock;
using ObjectPtr = std::shared_ptr<Edit::Object>;

class EditLock : public ::testing::Test {
protected:
    Edit::EditService& edit() { return services.edit(); }
    Edit::Scene& scene() { return services.scene(); }

    // What a render walk checks: every lane ordered, objects on their own layer, the length covering them.
    static bool walkScene(const Edit::Scene& scene, std::int32_t frame) {
        bool ok = true;
        std::int32_t highest = 0;
        for (std::int32_t i = 0; i < scene.getLaneCount(); ++i) {
            const Edit::LayerLane& lane = scene.getLayerLane(i);
            std::int32_t previousEnd = INT32_MIN;
            for (const ObjectPtr& object : lane.objects) {
                ok = ok && object->layer == i && object->start > previousEnd && object->start <= object->end;
                previousEnd = object->end;
                highest = std::max(highest, object->end);
            }
            const ObjectPtr found = lane.findObject(frame);
            ok = ok && (!found || (found->start <= frame && frame <= found->end));
        }
        return ok && highest == scene.length;
    }

    EditTest::TestRegistry registry;
    EditTest::Services services;
};

TEST_F(EditLock, ReadersSeeOrderedLanesWhileTheMainThreadEdits) {
    // A long object keeps the scene longer than any cursor frame set below, so none is clamped.
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        scene().createObject(L"図形", 9, 0, 5000);
        section.refreshLanes = 1;
    }
    std::atomic<bool> stop{false};
    std::atomic<int> walks{0}, broken{0}, torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&, r] {
            std::mt19937 random(static_cast<unsigned>(r));
            while (!stop.load()) {
                // Without the lock: the cursor frame and the focus object may be read at any time.
                const std::int32_t cursor = services.scene().getCursorFrame();
                if (cursor < 0 || cursor % 7 != 0) ++torn;
                const ObjectPtr focus = services.scene().getFocusObject();
                {
                    Edit::EditReadSection section = services.edit().beginReadSection();
                    if (!walkScene(*section.scene, static_cast<std::int32_t>(random() % 2000))) ++broken;
                    if (focus && focus->end < focus->start) ++broken;
                }
                ++walks;
            }
        });
    }

    std::mt19937 random(7);
    std::vector<ObjectPtr> objects;
    const auto deadline = Clock::now() + std::chrono::milliseconds(400);
    Clock::duration longestWait{};
    int edits = 0;
    while (Clock::now() < deadline || walks.load() < 40) {
        const auto asked = Clock::now();
        edit().beginEdit();
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            longestWait = std::max(longestWait, Clock::now() - asked);
            Undo::UndoService& undo = section.openUndoGroup();
            const std::int32_t layer = static_cast<std::int32_t>(random() % 8);
            const std::int32_t start = static_cast<std::int32_t>(random() % 100) * 20;
            if (!scene().getLayerLane(layer).findObject(start) && !scene().getLayerLane(layer).findObject(start + 10)) {
                objects.push_back(scene().createObject(L"図形", layer, start, start + 10));
                undo.pushObjectCreate(objects.back());
            } else if (!objects.empty()) {
                const ObjectPtr victim = objects[random() % objects.size()];
                undo.pushObjectDelete(victim);
                scene().detachObject(*victim);
            }
            section.refreshLanes = 1;
        }
        // Outside any section, as the player does.
        edit().setCurrentFrame(static_cast<std::int32_t>(random() % 200) * 7);
        if (!objects.empty()) edit().setFocusObject(objects[random() % objects.size()]);
        if (edits % 10 == 0) services.undo().undo();
        ++edits;
    }
    stop = true;
    for (std::thread& reader : readers) reader.join();

    EXPECT_GT(walks.load(), 0);
    EXPECT_GT(edits, 0);
    EXPECT_EQ(broken.load(), 0) << "a reader saw lanes out of order";
    EXPECT_EQ(torn.load(), 0) << "a reader saw a cursor frame that was never set";
    // A writer waits only for the walks already inside; the figure is printed, the bound tells a wait from a
    // writer shut out for good.
    std::printf("longest writer wait %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(longestWait).count()));
    EXPECT_LT(longestWait, std::chrono::seconds(20));
}

TEST_F(EditLock, AWriterIsNotStarvedByReadersThatKeepComing) {
    // Readers overlap so that at any moment one of them holds the shared side.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 6; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                Edit::EditReadSection section = services.edit().beginReadSection();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ++reads;
            }
        });
    }
    while (reads.load() < 20) std::this_thread::yield();
    // Should the writer starve after all, the readers are stopped after a while so that the test fails
    // on the measured wait instead of hanging.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (!done.load() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop = true;
    });
    Clock::duration longest{};
    for (int i = 0; i < 20; ++i) {
        const auto asked = Clock::now();
        { Edit::UpdateSection section = edit().beginUpdateSection(); }
        longest = std::max(longest, Clock::now() - asked);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
    watchdog.join();
    for (std::thread& reader : readers) reader.join();
    // Each wait is bounded by the readers already inside (2 ms each), never by the ones arriving later: a
    // starved writer would wait until the watchdog stops the readers, far beyond this bound.
    std::printf("longest writer wait %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
    EXPECT_LT(longest, std::chrono::seconds(20));
}

}  // namespace
