// The export's read-back thread beside the drawing thread: the drawing thread keeps drawing new frames into
// the same frame buffer while earlier ones are converted and read with the other thread's GL context.
// Every image arrives once, in order, with the colour its frame had when it was handed over, and a
// read-back that goes away delivers what was still queued. Runs under ThreadSanitizer in the concurrency
// build.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "media/FrameReadBack.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ShaderSetFixture.h"

namespace {

using namespace ShaderTest;

constexpr std::uint32_t kWidth = 48, kHeight = 27;

// Frame i's colour: opaque, each channel a multiple of 1/255, so that the 8-bit bytes are known.
std::array<std::uint8_t, 3> bytesOf(int i) {
    return {std::uint8_t(i * 7 % 256), std::uint8_t(i * 13 % 256), std::uint8_t(255 - i * 5 % 256)};
}

void drawFrame(Media::RenderBuffer& frame, int i) {
    const std::array<std::uint8_t, 3> b = bytesOf(i);
    const float colour[4] = {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, 1.0f};
    frame.createTexture2D(kWidth, kHeight);
    d3d().context->clearRenderTargetView(frame.createRenderTargetView(), colour);
}

struct Delivered {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::shared_ptr<Media::ImageBuffer>> images;
};

Media::FrameReadBack::Done collect(Delivered& delivered, int i) {
    return [&delivered, i](std::shared_ptr<Media::ImageBuffer> image) {
        std::lock_guard<std::mutex> lock(delivered.mutex);
        delivered.order.push_back(i);
        delivered.images.push_back(std::move(image));
    };
}

TEST(FrameReadBackConcurrencyTest, FramesDrawnWhileEarlierOnesAreReadArriveInOrder) {
    ASSERT_NE(&shaders(), nullptr);
    constexpr int kFrames = 40;
    Delivered delivered;
    {
        Media::FrameReadBack readBack;
        Media::RenderBuffer frame;
        for (int i = 0; i < kFrames; ++i) {
            drawFrame(frame, i);
            readBack.read(frame, Media::ImageFormat::kBGRX, true, collect(delivered, i));
        }
        readBack.flush();
        EXPECT_EQ(readBack.convertedHere(), std::uint64_t(kFrames));
    }
    ASSERT_EQ(delivered.order.size(), std::size_t(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(::testing::Message() << "frame " << i);
        EXPECT_EQ(delivered.order[std::size_t(i)], i);
        const std::shared_ptr<Media::ImageBuffer>& image = delivered.images[std::size_t(i)];
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, kWidth);
        ASSERT_EQ(image->height, kHeight);
        const std::array<std::uint8_t, 3> b = bytesOf(i);
        // Blue first, the fourth byte opaque; the corners stand for the whole frame.
        const std::uint8_t expected[4] = {b[2], b[1], b[0], 255};
        EXPECT_EQ(std::memcmp(image->row(0), expected, 4), 0);
        EXPECT_EQ(std::memcmp(image->row(kHeight - 1) + (kWidth - 1) * 4, expected, 4), 0);
    }
}

TEST(FrameReadBackConcurrencyTest, AReadBackThatGoesAwayDeliversWhatWasQueued) {
    ASSERT_NE(&shaders(), nullptr);
    Delivered delivered;
    {
        Media::FrameReadBack readBack;
        Media::RenderBuffer frame;
        for (int i = 0; i < 6; ++i) {
            drawFrame(frame, i);
            readBack.read(frame, Media::ImageFormat::kBGRA, i % 2 == 0, collect(delivered, i));
        }
    }
    ASSERT_EQ(delivered.order.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(delivered.order[std::size_t(i)], i);
        EXPECT_TRUE(delivered.images[std::size_t(i)]);
    }
}

}  // namespace
