// The lazily made shared resources asked for from the main thread and the render thread at once: each
// thread gets the one object (run under ThreadSanitizer with the concurrency label).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ResourceFixture.h"

namespace {

using MediaTest::Resources;

TEST_F(Resources, MainAndRenderThreadGetOneOfEachLazyResource) {
    for (int round = 0; round < 4; ++round) {
        // A fresh container each round, so that every first use races again.
        resources_.reset();
        Resource::ResourceService& fresh = resources();
        std::atomic<bool> go{false};
        std::shared_ptr<Platform::Draw2d::StrokeStyle> styles[2];
        std::shared_ptr<Media::ResourceBuffer> noise[2];
        auto ask = [&](int i) {
            while (!go.load()) std::this_thread::yield();
            styles[i] = fresh.strokeStyles.get(2);
            noise[i] = fresh.noiseTexture.get();
        };
        std::exception_ptr renderFailure;
        std::thread render([&] {
            try {
                ask(1);
            } catch (...) {
                renderFailure = std::current_exception();
            }
        });
        go = true;
        std::exception_ptr failure;
        try {
            ask(0);
        } catch (...) {
            failure = std::current_exception();
        }
        render.join();
        if (failure) std::rethrow_exception(failure);
        if (renderFailure) std::rethrow_exception(renderFailure);
        ASSERT_TRUE(styles[0]);
        EXPECT_EQ(styles[0], styles[1]) << round;
        ASSERT_TRUE(noise[0]);
        EXPECT_EQ(noise[0], noise[1]) << round;
    }
}

}  // namespace
