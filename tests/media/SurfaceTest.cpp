// Drawing into GPU textures: the premultiplied surface uploaded into the half-float pixel format, the A8
// mask format and the 8-bit formats, read back through the GPU layer; a failed draw is an error and leaves
// the texture as it was. Tolerance: the half-float one of the GPU tests on values that are whole bytes
// (1/255 steps), one byte step for 8-bit results.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "Direct3DFixture.h"
#include "media/CpuAccessBuffer.h"
#include "media/Surface.h"
#include "platform/draw2d/DrawingLock.h"

namespace {

using GpuTest::Image;
using namespace Platform::Draw2d;

std::vector<std::uint8_t> readBytes(Media::ResourceBuffer& buffer, std::uint32_t bytesPerPixel) {
    Media::CpuAccessBuffer staging(buffer.width, buffer.height, buffer.format);
    Media::Direct3DService::Get().context->copyResource(staging.texture, buffer.texture);
    Media::CpuAccessBuffer::Read read(staging);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(buffer.width) * buffer.height * bytesPerPixel);
    for (std::uint32_t y = 0; y < buffer.height; ++y) {
        std::memcpy(&bytes[y * buffer.width * bytesPerPixel], read.data() + y * read.rowPitch(),
                    buffer.width * bytesPerPixel);
    }
    return bytes;
}

// Left half: opaque red; right half: blue at alpha 0x80 (premultiplied 0x80 blue). Drawn aliased, so
// every pixel is exactly one of the two, or transparent below row 2.
void drawHalves(Media::ResourceBuffer& buffer) {
    Media::Surface surface = buffer.getSurface();
    Media::SurfaceDrawScope scope(surface);
    scope.context().setAntialiasMode(AntialiasMode::Aliased);
    scope.context().fillRectangle({0, 0, 2, 2}, *SolidColorBrush::create({1, 0, 0, 1}));
    scope.context().fillRectangle({2, 0, 4, 2}, *SolidColorBrush::create({0, 0, 1, 128 / 255.0f}));
    scope.end();
}

TEST(Surface, UploadsPremultipliedPixelsIntoTheHalfFloatFormat) {
    MediaTest::direct3D();
    Media::ResourceBuffer buffer(4, 3);
    ASSERT_EQ(buffer.format, 10u);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    buffer.clear(grey);
    drawHalves(buffer);
    Image expected(4, 3);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            if (x < 2)
                expected.set(x, y, 1, 0, 0, 1);
            else
                expected.set(x, y, 0, 0, 128 / 255.0f, 128 / 255.0f);
        }
    }
    // The upload replaces the whole texture: the undrawn row is transparent, not the old grey.
    EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(buffer), expected, GpuTest::kHalfAbsolute));
}

TEST(Surface, UploadsAlphaIntoTheMaskFormat) {
    MediaTest::direct3D();
    Media::ResourceBuffer mask(4, 3, Media::Direct3DService::Get().maskFormat);
    ASSERT_EQ(mask.format, 65u);
    drawHalves(mask);
    const std::vector<std::uint8_t> bytes = readBytes(mask, 1);
    const std::vector<std::uint8_t> expected = {255, 255, 128, 128, 255, 255, 128, 128, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST(Surface, UploadsIntoTheEightBitFormats) {
    MediaTest::direct3D();
    // R8G8B8A8 (28) and B8G8R8A8 (87): the first two pixels of the top row, in memory order.
    const struct {
        std::uint32_t format;
        std::vector<std::uint8_t> firstPixels;
    } cases[] = {{28, {255, 0, 0, 255, 255, 0, 0, 255}}, {87, {0, 0, 255, 255, 0, 0, 255, 255}}};
    for (const auto& c : cases) {
        Media::ResourceBuffer buffer(4, 3, c.format);
        drawHalves(buffer);
        const std::vector<std::uint8_t> bytes = readBytes(buffer, 4);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8), c.firstPixels) << c.format;
        // Blue at alpha 128, premultiplied, at (2, 0).
        const std::uint8_t* blue = &bytes[8];
        EXPECT_EQ(blue[c.format == 28 ? 2 : 0], 128) << c.format;
        EXPECT_EQ(blue[3], 128) << c.format;
        EXPECT_EQ(bytes[4 * 4 * 2 + 3], 0) << c.format;
    }
}

TEST(Surface, AFailedDrawThrowsAndLeavesTheTexture) {
    MediaTest::direct3D();
    Media::ResourceBuffer buffer(2, 2);
    const float green[4] = {0, 1, 0, 1};
    buffer.clear(green);
    {
        Media::Surface surface = buffer.getSurface();
        Media::SurfaceDrawScope scope(surface);
        scope.context().popAxisAlignedClip();  // never pushed: the draw fails
        try {
            scope.end();
            ADD_FAILURE() << "a failed draw ended without an error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("d2dContext->EndDraw"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(buffer), MediaTest::filled(2, 2, 0, 1, 0, 1),
                                     GpuTest::kHalfAbsolute));
    // The lock was left: another thread can take it.
    bool taken = false;
    std::thread([&] {
        DrawingLockScope lock;
        taken = true;
    }).join();
    EXPECT_TRUE(taken);

    // Formats that can not be drawn into, and buffers without a texture, give no surface.
    Media::ResourceBuffer r32(2, 2, 41);
    EXPECT_THROW(r32.getSurface(), std::runtime_error);
    Media::ResourceBuffer none(0, 0);
    try {
        none.getSurface();
        ADD_FAILURE() << "a buffer without a texture gave a surface";
    } catch (const std::runtime_error& e) {
        // Named by the call that finds no surface under the texture, in the method that asked.
        EXPECT_NE(std::string(e.what()).find("buffer.As"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Media::ResourceBuffer::getSurface"), std::string::npos) << e.what();
    }
}

TEST(Surface, AnExceptionInsideTheScopeDropsTheDraw) {
    MediaTest::direct3D();
    Media::ResourceBuffer buffer(2, 2);
    const float green[4] = {0, 1, 0, 1};
    buffer.clear(green);
    try {
        Media::Surface surface = buffer.getSurface();
        Media::SurfaceDrawScope scope(surface);
        scope.context().clear();
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(buffer), MediaTest::filled(2, 2, 0, 1, 0, 1),
                                     GpuTest::kHalfAbsolute));
    EXPECT_FALSE(Media::Direct3DService::Get().d2dContext->target());
}

}  // namespace
