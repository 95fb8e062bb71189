/*
 * Checks the cache of GPU images that sits on top of the image cache: still images found by file
 * name, and effect buffers found by a key and a size. The fixture puts a fake file behind the open
 * hook, so an image travels from StillFile through ImageCache to an upload in VramCache. The cache
 * has a byte limit, and uploads counted in one frame can make it unusable for the next, in which
 * case callers get fresh resources that are not held. beginFrame is where that decision is made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "render/CacheHooks.h"
#include "render/ImageCache.h"
#include "render/VramCache.h"
#include "tests/media/Direct3DFixture.h"

namespace {

// Still images in the working format (4 × 2 half floats), so that they are uploaded as they are.
class StillFile : public Cache::MediaFile {
public:
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t) override {
        ++reads;
        auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kHalfFloat, 4, 2);
        // Clears by pitch and not by width, so that any padding at the row ends is covered too.
        std::memset(image->data(), 0, image->pitch * image->height);
        return image;
    }
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t) override { return nullptr; }
    std::int32_t timeToFrame(double) override { return 0; }
    // Counts the reads, to show that one read serves several uploads; atomic, so that a read on
    // another thread is counted correctly.
    std::atomic<int> reads{0};
};

class VramCacheTest : public ::testing::Test {
protected:
    VramCacheTest() {
        MediaTest::direct3D();
        // The hook captures its own shared pointer to the file, so the counter the tests read is
        // the one the cache advances. Any other name opens as null.
        Cache::CacheHooks::instance().setOpenFile([f = file](const std::wstring& name, std::uint32_t) {
            return name == L"still.png" ? std::shared_ptr<Cache::MediaFile>(f) : nullptr;
        });
    }
    // The hooks are process-wide; they are reset here, before the members of the fixture go.
    ~VramCacheTest() override { Cache::CacheHooks::instance().reset(); }

    std::shared_ptr<StillFile> file = std::make_shared<StillFile>();
    Cache::ImageCache images;
    // Refers to images, which therefore has to be declared first.
    Cache::VramCache vram{images};
};

TEST_F(VramCacheTest, ImageFilesAreUploadedOnceAndSharedWhileUsable) {
    const auto first = vram.getImageResource(L"still.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 4u);
    EXPECT_EQ(vram.getImageResource(L"still.png"), first);
    // 4 × 2 pixels of four half floats, 8 bytes each, are 64 bytes. The upload into the cache
    // itself is not counted for the frame.
    EXPECT_EQ(vram.heldBytes(), 4u * 2 * 8);
    EXPECT_EQ(vram.uploadedThisFrame(), 0u);

    // A private copy counts as an upload of this frame.
    const auto copy = vram.createImageResource(L"still.png");
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), first.get());
    EXPECT_EQ(vram.uploadedThisFrame(), 64u);
    EXPECT_FALSE(vram.getImageResource(L"missing.png"));
    EXPECT_FALSE(vram.createImageResource(L"missing.png"));

    // A held file is not requested again.
    vram.requestImageFile(L"still.png");
    // The flush comes before the count, so that a read the request might have queued would show in
    // it.
    images.store.flush();
    EXPECT_EQ(file->reads.load(), 1);
}

TEST_F(VramCacheTest, AFrameAfterUploadsReachingTheLimitBypassesTheCache) {
    vram.setCacheSize(1);
    // 1 << 20 bytes is exactly the limit for size 1, so reaching it is enough. beginFrame judges
    // the frame that has just ended.
    vram.addUploaded(1 << 20);
    vram.beginFrame();
    EXPECT_FALSE(vram.usable());
    const auto fresh = vram.getImageResource(L"still.png");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(vram.heldCount(), 0u);
    // The first resource is still held here, so a different pointer really means a second upload.
    EXPECT_NE(vram.getImageResource(L"still.png"), fresh);
    vram.beginFrame();  // the bypassed frame's own uploads were small
    EXPECT_TRUE(vram.usable());
}

TEST_F(VramCacheTest, SizeZeroHoldsNothing) {
    vram.cacheSize = 0;
    vram.setCacheSize(0);
    EXPECT_FALSE(vram.usable());
    const auto a = vram.getImageResource(L"still.png");
    const auto b = vram.getImageResource(L"still.png");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(vram.heldCount(), 0u);
    // Two separate uploads of 64 bytes.
    EXPECT_EQ(vram.uploadedThisFrame(), 128u);
}

TEST_F(VramCacheTest, EffectResourcesMatchBySize) {
    // A size of 0 × 0 asks for any size under the key; with nothing held it still finds nothing.
    EXPECT_FALSE(vram.getEffectResource(7, 0, 0));
    const auto made = vram.createEffectResource(7, 16, 8);
    ASSERT_TRUE(made);
    // A new effect buffer has to start fully transparent; the alpha of every pixel is read back.
    const MediaTest::Image pixels = MediaTest::readImage(*made);
    EXPECT_EQ(pixels.width, 16u);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) EXPECT_EQ(pixels.at(x, y)[3], 0.0f);
    EXPECT_EQ(vram.getEffectResource(7, 16, 8), made);
    EXPECT_EQ(vram.getEffectResource(7, 0, 0), made);
    EXPECT_FALSE(vram.getEffectResource(7, 16, 9));
    EXPECT_FALSE(vram.getEffectResource(8, 16, 8));
    EXPECT_EQ(vram.heldBytes(), 16u * 8 * 8);
    vram.clear();
    EXPECT_FALSE(vram.getEffectResource(7, 0, 0));
}

// A buffer larger than the whole cache is handed out but not held, and the buffers held stay.
TEST_F(VramCacheTest, ABufferLargerThanTheCacheLeavesTheOthersHeld) {
    vram.setCacheSize(1);
    const auto small = vram.createEffectResource(7, 16, 8);
    const auto big = vram.createEffectResource(8, 512, 512);  // 2 MiB
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width, 512u);
    EXPECT_EQ(vram.getEffectResource(7, 16, 8), small);
    // Asked with 0 × 0, so the miss is due to the key not being held and not to the size.
    EXPECT_FALSE(vram.getEffectResource(8, 0, 0));
    EXPECT_EQ(vram.heldBytes(), 16u * 8 * 8);
}

}  // namespace
