// The preview read-back: a finished frame becomes an 8-bit RGBA image whose pitch is the read-back's row
// pitch, reusing its memory from frame to frame.

#include <gtest/gtest.h>

#include <cmath>

#include "media/PreviewImage.h"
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

}  // namespace
