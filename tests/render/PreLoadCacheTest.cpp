#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "render/CacheKey.h"
#include "render/PreLoadCache.h"
#include "render/Reservation.h"

namespace {

using Cache::CacheKey;
using Store = System::PreLoadCache<CacheKey, int, Cache::CacheKeyHash>;
constexpr std::uint64_t kMiB = 1 << 20;

CacheKey key(const wchar_t* name, std::int32_t number = 0) { return CacheKey{name, number}; }

// Blocks a loader until released, so that a test can line callers up behind a load in flight.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> wait = opened.get_future().share();
    void open() { opened.set_value(); }
};

template <typename F>
bool finishesWithin(F&& f, int ms) {
    auto future = std::async(std::launch::async, std::forward<F>(f));
    return future.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

TEST(CacheKeyTest, HashIsTheExclusiveOrOfTheNameAndNumberHashes) {
    EXPECT_EQ(Cache::hashCacheKey(key(L"ab", -2)), 0x575ae2a05ed7066aull);
    EXPECT_EQ(Cache::hashCacheKey(key(L"", 0)), 0x633564d6ac381ae0ull);
    // A character above U+FFFF counts as its two UTF-16 units, not as its low 16 bits.
    EXPECT_EQ(Cache::hashCacheKey(key(L"a\U0001F600b", 5)), 0x5e75da7fe2378385ull);
    EXPECT_EQ(Cache::hashCacheKey(key(L"a\uF600b", 5)), 0x111738212a87148cull);
    EXPECT_NE(Cache::hashCacheKey(key(L"ab", 1)), Cache::hashCacheKey(key(L"ab", 2)));
}

TEST(CacheKeyTest, TrackNamesAndTheirLimit) {
    EXPECT_EQ(Cache::makeTrackName(L"a.avi", 0), L"a.avi");
    EXPECT_EQ(Cache::makeTrackName(L"a.avi", 1), L":1a.avi");
    EXPECT_EQ(Cache::makeTrackName(L"a.avi", 50), std::wstring(L":") + wchar_t(0x30 + 50) + L"a.avi");
    EXPECT_NE(Cache::makeTrackName(L"a.avi", 0), Cache::makeTrackName(L"a.avi", 1));
    EXPECT_THROW(Cache::makeTrackName(L"a.avi", 51), std::exception);
    EXPECT_EQ(Cache::getSceneCacheName(12), L"*12");
    EXPECT_EQ(Cache::getEffectCacheName(7), L":7");
}

TEST(PreLoadCacheTest, KeepsTheMostRecentlyUsedWithinTheByteLimit) {
    // A hit through find and one through get both make the entry the most recent.
    const std::vector<std::pair<const char*, std::function<Store::BufferPtr(Store&, const CacheKey&)>>> hits = {
        {"find", [](Store& s, const CacheKey& k) { return s.find(k); }},
        {"get", [](Store& s, const CacheKey& k) { return s.get(k, {}); }},
    };
    for (const auto& [how, hit] : hits) {
        Store store(1);
        store.complete(key(L"a"), std::make_shared<int>(1), 400 * 1024);
        store.complete(key(L"b"), std::make_shared<int>(2), 400 * 1024);
        ASSERT_TRUE(hit(store, key(L"a"))) << how;  // a is now the most recent
        store.complete(key(L"c"), std::make_shared<int>(3), 400 * 1024);
        EXPECT_TRUE(store.isHeld(key(L"a"))) << how;
        EXPECT_FALSE(store.isHeld(key(L"b"))) << how;
        EXPECT_TRUE(store.isHeld(key(L"c"))) << how;
        EXPECT_EQ(store.heldBytes(), 800u * 1024) << how;
    }

    Store store(1);
    store.complete(key(L"a"), std::make_shared<int>(1), 400 * 1024);
    store.complete(key(L"c"), std::make_shared<int>(3), 400 * 1024);

    // Replacing a key charges only the new size.
    store.complete(key(L"c"), std::make_shared<int>(4), 100 * 1024);
    EXPECT_EQ(store.heldBytes(), 500u * 1024);
    EXPECT_EQ(*store.find(key(L"c")), 4);
}

TEST(PreLoadCacheTest, LimitChangesAndEntriesLargerThanTheLimit) {
    Store store(4);
    for (int i = 0; i < 4; ++i) store.complete(key(L"k", i), std::make_shared<int>(i), kMiB);
    EXPECT_EQ(store.heldCount(), 4u);
    store.setCacheSize(2);  // the two least recently used go at once
    EXPECT_FALSE(store.isHeld(key(L"k", 0)));
    EXPECT_FALSE(store.isHeld(key(L"k", 1)));
    EXPECT_EQ(store.heldBytes(), 2 * kMiB);
    store.setCacheSize(8);
    EXPECT_EQ(store.heldCount(), 2u);

    // A buffer above the limit still reaches its waiter, and nothing is held afterwards.
    const auto big = store.get(key(L"big"), [&] { store.complete(key(L"big"), std::make_shared<int>(9), 9 * kMiB); });
    ASSERT_TRUE(big);
    EXPECT_EQ(*big, 9);
    EXPECT_EQ(store.heldCount(), 0u);
    EXPECT_EQ(store.heldBytes(), 0u);

    // A limit of 0 keeps nothing but still serves.
    store.setCacheSize(0);
    EXPECT_TRUE(store.get(key(L"z"), [&] { store.complete(key(L"z"), std::make_shared<int>(1), 1); }));
    EXPECT_EQ(store.heldCount(), 0u);
}

TEST(PreLoadCacheTest, DuplicateLoadsAreMerged) {
    Store store(16);
    Gate gate;
    std::atomic<int> loads{0};
    auto loader = [&] {
        ++loads;
        gate.wait.wait();
        store.complete(key(L"f"), std::make_shared<int>(42), 4);
    };
    auto first = std::async(std::launch::async, [&] { return store.get(key(L"f"), loader); });
    while (!store.isPending(key(L"f"))) std::this_thread::yield();
    auto second = std::async(std::launch::async, [&] { return store.get(key(L"f"), loader); });
    store.request(key(L"f"), loader);  // pending: nothing more is posted
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.open();
    const auto a = first.get();
    const auto b = second.get();
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    store.request(key(L"f"), loader);  // held: nothing is posted
    store.flush();
    EXPECT_EQ(loads.load(), 1);
}

// Sixteen loads may wait behind the running one; a seventeenth request waits for a place instead of
// piling up, and goes on once the worker takes a load.
TEST(PreLoadCacheTest, AtMostSixteenLoadsWaitInTheQueue) {
    Store store(16);
    Gate gate;
    std::atomic<int> started{0}, ran{0};
    store.request(key(L"running"), [&] {
        ++started;
        gate.wait.wait();
    });
    while (started.load() == 0) std::this_thread::yield();
    for (int i = 0; i < 16; ++i) store.request(key(L"queued", i), [&] { ++ran; });
    auto seventeenth = std::async(std::launch::async, [&] { store.request(key(L"queued", 16), [&] { ++ran; }); });
    EXPECT_EQ(seventeenth.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    gate.open();
    ASSERT_EQ(seventeenth.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    store.flush();
    EXPECT_EQ(ran.load(), 17);
}

TEST(PreLoadCacheTest, ACacheWithoutABoundQueuesEveryLoadAtOnce) {
    Store store(16, 0);
    Gate gate;
    std::atomic<int> started{0}, ran{0};
    store.request(key(L"running"), [&] {
        ++started;
        gate.wait.wait();
    });
    while (started.load() == 0) std::this_thread::yield();
    auto requests = std::async(std::launch::async, [&] {
        for (int i = 0; i < 40; ++i) store.request(key(L"queued", i), [&] { ++ran; });
    });
    EXPECT_EQ(requests.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "a request waited";
    EXPECT_EQ(store.queuedCount(), 40u);
    gate.open();
    requests.wait();
    store.flush();
    EXPECT_EQ(ran.load(), 40);
}

TEST(PreLoadCacheTest, LoadsThatProduceNothingWakeTheirWaitersAndLoadAgainLater) {
    Store store(16);
    int calls = 0;
    // Returns without completing, throws, completes empty: each gives empty and leaves the key absent.
    const std::vector<std::function<void()>> failures = {
        [&] { ++calls; },
        [&] {
            ++calls;
            throw std::runtime_error("broken file");
        },
        [&] {
            ++calls;
            store.complete(key(L"x"), nullptr, 0);
        },
    };
    for (const auto& loader : failures) {
        EXPECT_TRUE(finishesWithin([&] { EXPECT_FALSE(store.get(key(L"x"), loader)); }, 2000));
        EXPECT_FALSE(store.isPending(key(L"x")));
        EXPECT_FALSE(store.isHeld(key(L"x")));
    }
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(store.get(key(L"x"), [&] { store.complete(key(L"x"), std::make_shared<int>(5), 1); }));
}

// An empty buffer handed to complete changes nothing: a reservation stays pending and its waiters go on
// waiting, and a load stays in flight until its loader returns, so a later buffer of the same load still
// reaches them.
TEST(PreLoadCacheTest, AnEmptyCompletionChangesNothing) {
    Store store(16);
    ASSERT_FALSE(store.get(key(L"*3"), {}, true));
    auto waiter = std::async(std::launch::async, [&] { return store.get(key(L"*3"), {}, false); });
    store.complete(key(L"*3"), nullptr, 0);
    EXPECT_TRUE(store.isPending(key(L"*3")));
    EXPECT_FALSE(store.isHeld(key(L"*3")));
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    store.complete(key(L"*3"), std::make_shared<int>(8), 1);
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto reserved = waiter.get();
    ASSERT_TRUE(reserved);
    EXPECT_EQ(*reserved, 8);

    bool pendingAfterEmpty = false;
    const auto loaded = store.get(key(L"file"), [&] {
        store.complete(key(L"file"), nullptr, 0);
        pendingAfterEmpty = store.isPending(key(L"file"));
        store.complete(key(L"file"), std::make_shared<int>(9), 1);
    });
    EXPECT_TRUE(pendingAfterEmpty);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, 9);

    // abandon ends a reservation: its waiters get nothing and the key may be reserved again.
    ASSERT_FALSE(store.get(key(L"*4"), {}, true));
    auto abandoned = std::async(std::launch::async, [&] { return store.get(key(L"*4"), {}, false); });
    EXPECT_EQ(abandoned.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    store.abandon(key(L"*4"));
    ASSERT_EQ(abandoned.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(abandoned.get());
    EXPECT_FALSE(store.isPending(key(L"*4")));
    EXPECT_TRUE(store.reserve(key(L"*4")));
    store.abandon(key(L"*4"));
}

TEST(PreLoadCacheTest, AReservationMakesLaterCallersWaitForItsCompletion) {
    Store store(16);
    // Without the reserve flag nothing stays pending.
    EXPECT_FALSE(store.get(key(L"*1", 3), {}, false));
    EXPECT_FALSE(store.isPending(key(L"*1", 3)));

    EXPECT_FALSE(store.get(key(L"*1", 3), {}, true));
    EXPECT_TRUE(store.isPending(key(L"*1", 3)));
    auto waiter = std::async(std::launch::async, [&] { return store.get(key(L"*1", 3), {}, false); });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    store.complete(key(L"*1", 3), std::make_shared<int>(7), 1);
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(*waiter.get(), 7);
}

TEST(PreLoadCacheTest, AReservationWhoseRenderFailsCompletesEmpty) {
    Store store(16);
    using R = Cache::Reservation<Store, CacheKey, int>;
    const auto bytes = [](const int&) { return std::uint64_t(1); };
    // The completion is called with nothing, dropped uncalled, or its render throws.
    const std::vector<std::function<void(std::function<void(std::shared_ptr<int>)>)>> renders = {
        [](auto done) { done(nullptr); },
        [](auto) {},
        [](auto) { throw std::runtime_error("render failed"); },
    };
    for (const auto& render : renders) {
        ASSERT_FALSE(store.get(key(L"*2"), {}, true));
        auto waiter = std::async(std::launch::async, [&] { return store.get(key(L"*2"), {}, false); });
        try {
            auto reservation = std::make_shared<R>(store, key(L"*2"), bytes);
            render(R::completion(reservation));
        } catch (const std::exception&) {
        }
        ASSERT_EQ(waiter.wait_for(std::chrono::seconds(2)), std::future_status::ready);
        EXPECT_FALSE(waiter.get());
        EXPECT_FALSE(store.isPending(key(L"*2")));
    }
    // A render that delivers: held, and a late second call changes nothing.
    ASSERT_FALSE(store.get(key(L"*2"), {}, true));
    auto reservation = std::make_shared<R>(store, key(L"*2"), bytes);
    auto done = R::completion(reservation);
    reservation.reset();
    done(std::make_shared<int>(3));
    done(std::make_shared<int>(4));
    EXPECT_EQ(*store.find(key(L"*2")), 3);
}

TEST(PreLoadCacheTest, StopWakesWaitersAndEndsLoading) {
    auto store = std::make_unique<Store>(16);
    Gate gate;
    std::atomic<int> loads{0};
    store->request(key(L"slow"), [&] {
        ++loads;
        gate.wait.wait();
    });
    while (loads.load() == 0) std::this_thread::yield();
    store->request(key(L"queued"), [&] { ++loads; });
    EXPECT_FALSE(store->get(key(L"reserved"), {}, true));
    auto waiter = std::async(std::launch::async, [&] { return store->get(key(L"reserved"), {}, false); });
    // A caller of the queued load waits for it as for any load in flight.
    auto queuedWaiter = std::async(std::launch::async, [&] { return store->get(key(L"queued"), {}, false); });
    auto stopper = std::async(std::launch::async, [&] { store->stop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.open();
    stopper.get();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(waiter.get());
    ASSERT_EQ(queuedWaiter.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(queuedWaiter.get());
    EXPECT_EQ(loads.load(), 1);  // the queued load never ran

    store->request(key(L"after"), [&] { ++loads; });
    EXPECT_FALSE(store->get(key(L"after"), [&] { ++loads; }));
    EXPECT_EQ(loads.load(), 1);
    store->complete(key(L"held"), std::make_shared<int>(1), 1);
    EXPECT_TRUE(store->get(key(L"held"), {}));  // held entries are still served
}

TEST(PreLoadCacheTest, RemoveIfAndClearDropOnlyHeldEntries) {
    Store store(16);
    store.complete(key(L"*1", 0), std::make_shared<int>(1), 10);
    store.complete(key(L"*1", 1), std::make_shared<int>(2), 10);
    store.complete(key(L"file", 0), std::make_shared<int>(3), 10);
    EXPECT_FALSE(store.get(key(L"*9"), {}, true));
    store.removeIf([](const CacheKey& k) { return Cache::isSceneName(k.name); });
    EXPECT_EQ(store.heldCount(), 1u);
    EXPECT_EQ(store.heldBytes(), 10u);
    EXPECT_TRUE(store.isPending(key(L"*9")));
    store.clear();
    EXPECT_EQ(store.heldCount(), 0u);
    EXPECT_EQ(store.heldBytes(), 0u);
    store.abandon(key(L"*9"));
}

}  // namespace
