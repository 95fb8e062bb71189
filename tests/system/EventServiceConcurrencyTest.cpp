/*
 * Two stress tests change the event service's lists and hooks on helper threads while the main
 * thread raises, posts and processes commands. Helper threads loop on a stop flag, which the main
 * thread sets once its own loop is done. They are joined before the checks, so the final state is
 * read with no other writer left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/Singleton.h"

namespace {

// Owners come and go on other threads while the lists are raised: every raise calls only records that
// were registered when it started and not removed before their turn, and nothing races.
TEST(EventServiceConcurrency, ListsChangeWhileTheyAreRaised) {
    // Declared first and so destroyed last: the resident's destructor still finds a service to
    // remove its record from.
    System::Singleton<Event::EventService> guard;
    Event::EventService& service = *System::Singleton<Event::EventService>::instance();
    Event::EventInstance resident;
    std::atomic<long> residentCalls{0};
    service.addListener(service.changeFrameHandlers, &resident, [&](int) { residentCalls.fetch_add(1); });

    std::atomic<bool> stop{false};
    std::atomic<long> visitorCalls{0};
    std::vector<std::thread> churners;
    for (int t = 0; t < 4; ++t)
        churners.emplace_back([&] {
            while (!stop.load()) {
                auto visitor = std::make_unique<Event::EventInstance>();
                // The handler holds this flag by value, so it can still be read after the visitor
                // is gone.
                auto alive = std::make_shared<std::atomic<bool>>(true);
                service.addListener(service.changeFrameHandlers, visitor.get(), [&, alive](int) {
                    if (alive->load()) visitorCalls.fetch_add(1);
                });
                std::this_thread::yield();
                // The record is removed while its owner still exists; only then is the flag
                // cleared and the visitor freed.
                service.unregisterInstance(visitor.get());
                alive->store(false);
                visitor.reset();
            }
        });
    constexpr int kRaises = 3000;
    for (int i = 0; i < kRaises; ++i) service.callListeners(service.changeFrameHandlers, i);
    stop = true;
    for (auto& t : churners) t.join();
    // The resident is never removed, so the churn around it may neither skip nor repeat it: 3000
    // raises, 3000 calls.
    EXPECT_EQ(residentCalls.load(), kRaises);
    // A churner leaves its loop only after removing its visitor, so the resident alone remains.
    EXPECT_EQ(service.owners(service.changeFrameHandlers), std::vector<Event::EventInstance*>{&resident});
}

TEST(EventServiceConcurrency, TasksArePostedWhileHooksChange) {
    System::Singleton<Event::EventService> guard;
    Event::EventService& service = *System::Singleton<Event::EventService>::instance();
    std::atomic<int> ran{0}, lastRan{-1};
    std::atomic<bool> stop{false};
    std::thread hooks([&] {
        while (!stop.load()) {
            // The owner lives for one turn of the loop, so the hook is set and taken away again
            // and again.
            Event::EventInstance owner;
            service.setCommandHook(service.updateLayoutHook, &owner, [] {});
        }
    });
    for (int i = 0; i < 200; ++i) {
        // The index is captured by value because the loop may have moved on when the task runs.
        service.postTask(Event::EventCommandType::UpdateHistogram, [&, i] {
            ran.fetch_add(1);
            lastRan = i;
        });
        // Code 10 calls the layout hook, here while the other thread is replacing it.
        service.processEventCommandMessage(10, 0);
    }
    // Comes before the checks because the last task may still be queued when the loop ends.
    service.flush();
    stop = true;
    hooks.join();
    // Queued requests may be replaced by newer ones, but the newest always runs.
    EXPECT_EQ(lastRan.load(), 199);
    EXPECT_LE(ran.load(), 200);
}

}  // namespace
