// The preview read-back: a finished frame becomes an 8-bit RGBA image whose pitch is the read-back's row
// pitch, reusing its memory from frame to frame.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "media/CpuAccessBuffer.h"
#include "media/PixelShader.h"
#include "media/PreviewImage.h"
#include "media/RenderBuffer.h"
#include "media/ShaderSetFixture.h"

namespace {

using namespace ShaderTest;

std::unique_ptr<Media::RenderBuffer> frameOf(const Image& content) {
    auto frame = std::make_unique<Media::RenderBuffer>();
    frame->createTexture2D(content.width, content.height);
    auto source = MediaTest::makeBuffer(content);
    d3d().context->copyResource(frame->texture, source->texture);
    return frame;
}

TEST(PreviewImageTest, FramesAreCopiedAsEightBitRgba) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    shaders();
    const Image content = makeImage(5, 3, {{1, 0, 0, 1}, {0, 0.5f, 0, 0.5f}, {0.2f, 0.4f, 0.6f, 0.8f}, {0, 0, 0, 0}});
    auto frame = frameOf(content);
    Media::PreviewImage preview;
    preview.read([](const Media::ImageBuffer& image) { EXPECT_EQ(image.width, 0u); });

    preview.copyFromRenderBuffer(*frame);
    const std::uint8_t* memory = nullptr;
    preview.read([&](const Media::ImageBuffer& image) {
        EXPECT_EQ(image.format, Media::ImageFormat::kRGBA);
        ASSERT_EQ(image.width, 5u);
        ASSERT_EQ(image.height, 3u);
        EXPECT_GE(image.pitch, 20u);
        EXPECT_EQ(image.size, image.pitch * 3);
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 5; ++x)
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(image.row(y)[x * 4 + c], std::lround(content.at(x, y)[c] * 255), 1) << x << "," << y;
        memory = image.data();
    });

    // The next frame of the same size reuses the memory; another size takes its own.
    preview.copyFromRenderBuffer(*frameOf(makeImage(5, 3, {{0, 0, 1, 1}})));
    preview.read([&](const Media::ImageBuffer& image) {
        EXPECT_EQ(image.data(), memory);
        EXPECT_EQ(image.row(2)[4 * 4 + 2], 255);
    });
    preview.copyFromRenderBuffer(*frameOf(makeImage(2, 2, {{1, 1, 1, 1}})));
    preview.read([&](const Media::ImageBuffer& image) {
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(image.row(1)[7], 255);
    });
}

// The frame is read straight from the converted target: the bytes are those that a staging texture of the
// same conversion gives, on a width whose rows are no multiple of 32 bytes and with values between the steps.
TEST(PreviewImageTest, TheDirectReadGivesTheBytesOfTheStagingCopy) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    std::vector<Px> pixels;
    for (int i = 0; i < 7 * 5; ++i) {
        const float v = static_cast<float>(i) / 34.0f;
        pixels.push_back({v, 1 - v, v * v, 0.5f + v / 2});
    }
    const Image content = makeImage(7, 5, pixels);
    auto frame = frameOf(content);

    Media::RenderBuffer converted(Media::ImageFormat::kRGBA);
    converted.createTexture2D(7, 5);
    shaders().pixelShader(2).drawViewToRender(converted, frame->createShaderResourceView(), nullptr);
    Media::CpuAccessBuffer staging(7, 5, Media::ImageFormat::kRGBA);
    d3d().context->copyResource(staging.texture, converted.texture);
    Media::CpuAccessBuffer::Read read(staging);

    Media::PreviewImage preview;
    preview.copyFromRenderBuffer(*frame);
    preview.read([&](const Media::ImageBuffer& image) {
        ASSERT_EQ(image.width, 7u);
        ASSERT_EQ(image.height, 5u);
        for (std::uint32_t y = 0; y < 5; ++y)
            EXPECT_EQ(std::memcmp(image.row(y), read.data() + std::size_t(y) * read.rowPitch(), 7 * 4), 0) << y;
    });
}

}  // namespace
