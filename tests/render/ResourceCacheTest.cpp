/*
 * Checks a cache of named image buffers whose budget is counted in pixels, width times height, and
 * not in bytes. Both getBuffer and find count as a use, and the order of use decides which entry
 * leaves when a new one exceeds the budget. A buffer the caller holds stays valid after its entry
 * has left. The last test carries entries with a given name prefix into a second cache, with their
 * order of use.
 */
#include <gtest/gtest.h>

#include "RenderTestEffects.h"
#include "render/ResourceCache.h"

namespace {

class ResourceCacheTest : public ::testing::Test {
protected:
    ResourceCacheTest() { RenderTest::gpu(); }
};

TEST_F(ResourceCacheTest, LeastRecentlyUsedLeaveFirstWithinThePixelBudget) {
    Render::ResourceCache cache(100);
    auto a = cache.getBuffer("a", 5, 8);  // 40 pixels
    auto b = cache.getBuffer("b", 5, 8);
    EXPECT_EQ(cache.pixelTotal(), 80);
    EXPECT_EQ(cache.find("a"), a) << "a becomes the most recently used";
    // 80 + 40 is 120 pixels, over the budget of 100, so one entry leaves and the total is 80
    // again.
    cache.getBuffer("c", 5, 8);
    EXPECT_EQ(cache.find("b"), nullptr) << "b was the least recently used";
    EXPECT_EQ(cache.find("a"), a);
    EXPECT_EQ(cache.pixelTotal(), 80);
}

TEST_F(ResourceCacheTest, ASameSizedBufferIsReusedAnotherSizeReplacesIt) {
    Render::ResourceCache cache(1000);
    auto first = cache.getBuffer("tempbuffer", 4, 4);
    EXPECT_EQ(cache.getBuffer("tempbuffer", 4, 4), first);
    // 8 × 4 is 32 pixels; the 16 of the old entry must not stay in the total.
    auto larger = cache.getBuffer("tempbuffer", 8, 4);
    EXPECT_NE(larger, first);
    EXPECT_EQ(larger->width, 8u);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.pixelTotal(), 32) << "the old entry's pixels are taken off";
}

TEST_F(ResourceCacheTest, AnImageLargerThanTheBudgetIsEvictedAtOnce) {
    Render::ResourceCache cache(10);
    // 16 pixels against a budget of 10.
    auto big = cache.getBuffer("big", 4, 4);
    EXPECT_TRUE(big) << "the caller still gets its image";
    EXPECT_EQ(cache.find("big"), nullptr);
    EXPECT_EQ(cache.pixelTotal(), 0);
}

TEST_F(ResourceCacheTest, NamedEntriesCarryOverInTheirOrderOfUse) {
    Render::ResourceCache frame(200);
    auto older = frame.getBuffer("cache:older", 5, 8);  // 40 pixels each
    frame.getBuffer("tempbuffer", 5, 8);
    auto newer = frame.getBuffer("cache:newer", 5, 8);
    Render::ResourceCache next(100);
    frame.copyNamed("cache:", next);
    EXPECT_EQ(next.size(), 2u) << "tempbuffer stays with its frame";
    EXPECT_EQ(next.pixelTotal(), 80);
    // The two carried entries hold 80 pixels, so 40 more exceed the budget of 100 and one has to
    // go.
    next.getBuffer("tempbuffer", 5, 8);
    EXPECT_EQ(next.find("cache:older"), nullptr) << "the least recently used leaves first, as before";
    EXPECT_EQ(next.find("cache:newer"), newer);
    next.clear();
    EXPECT_EQ(next.size(), 0u);
    EXPECT_EQ(next.pixelTotal(), 0);
    EXPECT_EQ(next.find("cache:newer"), nullptr);
}

}  // namespace
