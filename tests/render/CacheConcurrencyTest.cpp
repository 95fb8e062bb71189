#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "media/AudioBuffer.h"
#include "render/AudioCache.h"
#include "render/CacheKey.h"
#include "render/ImageCache.h"
#include "render/PreLoadCache.h"
#include "render/Reservation.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"
#include "tests/render/CacheTestSupport.h"

namespace {

using Cache::CacheKey;
using Store = System::PreLoadCache<CacheKey, int, Cache::CacheKeyHash>;

// Loaders, waiters, reservations, evictions and removals on one cache from several threads: every get
// returns, the byte count stays the sum of what is held, and no key is left pending.
TEST(CacheConcurrencyTest, ManyThreadsOnOneCache) {
    Store store(1);
    std::atomic<bool> go{false};
    std::atomic<int> results{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::thread> renders;
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < 300; ++i) {
                const CacheKey key{L"k", (i * 7 + t) % 23};
                switch ((i + t) % 5) {
                    case 0:
                        store.request(
                            key, [&store, key] { store.complete(key, std::make_shared<int>(key.number), 100 * 1024); });
                        break;
                    case 1:
                        if (store.get(key, [&store, key] {
                                if (key.number % 3 == 0) return;  // some loads produce nothing
                                store.complete(key, std::make_shared<int>(key.number), 100 * 1024);
                            }))
                            ++results;
                        break;
                    case 2: {
                        const CacheKey scene{L"*1", key.number};
                        if (!store.get(scene, {}, true)) {
                            using R = Cache::Reservation<Store, CacheKey, int>;
                            auto reservation = std::make_shared<R>(store, scene, [](const int&) { return 1; });
                            renders.emplace_back([done = R::completion(reservation), n = key.number]() {
                                if (n % 2) done(std::make_shared<int>(n));
                            });
                        }
                        break;
                    }
                    case 3:
                        store.removeIf([t](const CacheKey& k) { return k.number % 6 == t; });
                        break;
                    default:
                        if (t == 0) store.setCacheSize(i % 2 ? 1 : 0);
                        store.find(key);
                        break;
                }
            }
            for (std::thread& render : renders) render.join();
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    store.flush();
    for (int n = 0; n < 23; ++n) EXPECT_FALSE(store.isPending({L"*1", n}));
    EXPECT_LE(store.heldBytes(), store.limitBytes());
    EXPECT_GT(results.load(), 0);
    store.stop();
}

// The waveform cancel flag is written by the main thread while a build reads it; the build stops and
// stores nothing, and builds go on afterwards.
TEST(CacheConcurrencyTest, WaveformCancelWhileBuilding) {
    CacheTest::RampFixture ramp(8000, 30);
    Cache::AudioCache audio;
    Cache::WaveformCache waveforms(audio);
    for (int round = 0; round < 5; ++round) {
        waveforms.getWaveform(L"ramp.wav", 0);
        waveforms.quiesce();
        audio.clearSceneAudio();
    }
    waveforms.store.clear();
    waveforms.getWaveform(L"ramp.wav", 0);
    waveforms.store.flush();
    EXPECT_TRUE(waveforms.getWaveform(L"ramp.wav", 0));
}

// An audio read on one thread while another pre-loads and drops blocks and changes the limit.
TEST(CacheConcurrencyTest, ReadsWhileBlocksComeAndGo) {
    CacheTest::RampFixture ramp(64, 8);
    Cache::AudioCache audio;
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        for (int i = 0; !stop.load(); ++i) {
            audio.requestAudio(L"ramp.wav", 0, {std::uint64_t(i % 400), 64}, 64, 0.0, 1.0);
            audio.setCacheSize(i % 2);
            audio.store.removeIf([](const CacheKey& key) { return key.number % 2 == 0; });
        }
    });
    for (int i = 0; i < 200; ++i) {
        const auto out = audio.readAudio(L"ramp.wav", 0, {std::uint64_t(i), 48}, 40, 0.0, 1.0);
        ASSERT_TRUE(out);
        // Whatever was evicted meanwhile, a read sees the ramp: sample k of the source at rate 64 read
        // at 48 is never above the last source sample.
        for (std::uint32_t k = 0; k < out->samples; ++k) ASSERT_LE(out->getChannel(0)[k], 8 * 64.0f);
    }
    stop = true;
    churn.join();
}

// The walk thread rolls the upload counters at each frame while the object thread adds to them and tests
// whether the cache is usable, and the main thread changes the limit.
TEST(CacheConcurrencyTest, VramCountersAcrossThreads) {
    CacheTest::RampFixture ramp;
    Cache::ImageCache images;
    Cache::VramCache vram(images);
    std::atomic<bool> stop{false};
    std::thread walk([&] {
        while (!stop.load()) vram.beginFrame();
    });
    std::thread settings([&] {
        for (int i = 0; !stop.load(); ++i) vram.setCacheSize(i % 2 ? 1 : 384);
    });
    int usable = 0;
    for (int i = 0; i < 20000; ++i) {
        vram.addUploaded(1024);
        usable += vram.usable() ? 1 : 0;
    }
    stop = true;
    walk.join();
    settings.join();
    vram.setCacheSize(384);
    vram.beginFrame();
    vram.beginFrame();
    EXPECT_TRUE(vram.usable());
    EXPECT_GT(usable, 0);
}

}  // namespace
