// The frame read back in the formats that exports, the preview and the scripts ask for: every format gives
// the bytes that drawing its conversion shader into a frame of that very format and reading that back
// gives, the blue-first ones included, which take a shorter way to the same bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "media/FrameReadBack.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ShaderSetFixture.h"
#include "media/YUVformat.h"
#include "platform/gpu/PassProfile.h"
#include "system/IniFile.h"

namespace {

using namespace ShaderTest;

// A frame of odd width (its rows are padded in the read-back) with premultiplied and out-of-range colours,
// transparent and almost transparent pixels, and values spread over the 8-bit rounding steps.
Media::RenderBuffer& frameOfColours(Media::RenderBuffer& frame) {
    constexpr std::uint32_t w = 37, h = 5;
    std::vector<Px> pixels = {{1, 0.2f, 0, 1},
                              {0, 0, 0, 0},
                              {0.0002f, 0, 0.0003f, 0.0005f},
                              {1.5f, -0.25f, 0.5f, 1},
                              {0.3f, 0.9f, 0.2f, 0.6f}};
    std::uint32_t seed = 12345;
    while (pixels.size() < w * h) {
        Px p;
        for (float& c : p) {
            seed = seed * 1103515245u + 12345u;
            c = float((seed >> 8) % 1000) / 999.0f;
        }
        // Mostly premultiplied, now and then a channel above alpha.
        if (pixels.size() % 7 != 0)
            for (int i = 0; i < 3; ++i) p[std::size_t(i)] *= p[3];
        pixels.push_back(p);
    }
    frame.createTexture2D(w, h);
    frame.takeContent(MediaTest::makeBuffer(makeImage(w, h, pixels)));
    return frame;
}

// The image that drawing the shader into a frame of that format and reading it back gives.
std::shared_ptr<Media::ImageBuffer> drawnAndRead(Media::RenderBuffer& frame, std::uint32_t format,
                                                 std::uint32_t shader) {
    Media::RenderBuffer converted(format);
    converted.createTexture2D(frame.width, frame.height);
    d3d().builtinPixelShader(shader).drawViewToRender(converted, frame.createShaderResourceView(), nullptr);
    return converted.copyToImage();
}

TEST(ReadBackFormatTest, EveryFormatGivesTheBytesOfItsConversionShader) {
    ASSERT_NE(&shaders(), nullptr);
    Media::RenderBuffer frame;
    frameOfColours(frame);
    struct Case {
        std::uint32_t format;
        bool flag;
        std::uint32_t shader;
    };
    const Case cases[] = {{88, false, 14}, {88, true, 14},  {87, true, 13}, {87, false, 15},
                          {28, true, 13},  {28, false, 15}, {11, true, 2},  {10, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " flag " << c.flag);
        const std::shared_ptr<Media::ImageBuffer> image = frame.copyToImageFormat(c.format, c.flag);
        const std::shared_ptr<Media::ImageBuffer> expected = drawnAndRead(frame, c.format, c.shader);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format, c.format);
        ASSERT_EQ(image->width, frame.width);
        ASSERT_EQ(image->height, frame.height);
        const std::size_t rowBytes = std::size_t(frame.width) * Media::ImageBuffer::bytesPerPixel(c.format);
        ASSERT_GE(image->pitch, rowBytes);
        for (std::uint32_t y = 0; y < frame.height; ++y)
            EXPECT_EQ(std::memcmp(image->row(y), expected->row(y), rowBytes), 0) << "row " << y;
    }
    // The first pixel, (1, 0.2, 0, 1), spelled out: blue first, the fourth byte opaque.
    const std::uint8_t bgrx[4] = {0, 51, 255, 255};
    EXPECT_EQ(std::memcmp(frame.copyToImageFormat(88, false)->data(), bgrx, 4), 0);
    EXPECT_EQ(std::memcmp(frame.copyToImageFormat(87, true)->data(), bgrx, 4), 0);
}

// The export's read-back thread converts with its own GL context what the drawing thread finished: the
// bytes are those of the drawing thread's own conversion, for every format, in the order of the calls, and
// what is drawn into the frame after the call does not reach the image.
TEST(ReadBackFormatTest, TheReadBackThreadGivesTheSameBytesInOrder) {
    ASSERT_NE(&shaders(), nullptr);
    struct Case {
        std::uint32_t format;
        bool flag;
    };
    const Case cases[] = {{88, false}, {88, true},  {87, true}, {87, false},
                          {28, true},  {28, false}, {11, true}, {10, false}};
    constexpr std::size_t n = sizeof cases / sizeof cases[0];
    std::vector<std::shared_ptr<Media::ImageBuffer>> expected(n), delivered(n);
    std::vector<std::thread::id> deliveredOn(n);
    Media::FrameReadBack readBack;
    Media::RenderBuffer frame;
    const float overdrawn[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (std::size_t i = 0; i < n; ++i) {
        frameOfColours(frame);
        expected[i] = frame.copyToImageFormat(cases[i].format, cases[i].flag);
        readBack.read(frame, cases[i].format, cases[i].flag, [&, i](std::shared_ptr<Media::ImageBuffer> image) {
            delivered[i] = std::move(image);
            deliveredOn[i] = std::this_thread::get_id();
        });
        // The read took the frame's texture: drawing goes on into a new one.
        EXPECT_FALSE(frame.texture);
        frame.createTexture2D(frame.width, frame.height);
        d3d().context->clearRenderTargetView(frame.createRenderTargetView(), overdrawn);
    }
    readBack.flush();
    EXPECT_EQ(readBack.convertedHere(), n);
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(::testing::Message() << "format " << cases[i].format << " flag " << cases[i].flag);
        ASSERT_TRUE(delivered[i]);
        EXPECT_NE(deliveredOn[i], std::this_thread::get_id());
        EXPECT_EQ(delivered[i]->format, cases[i].format);
        ASSERT_EQ(delivered[i]->width, expected[i]->width);
        ASSERT_EQ(delivered[i]->height, expected[i]->height);
        const std::size_t rowBytes = std::size_t(frame.width) * Media::ImageBuffer::bytesPerPixel(cases[i].format);
        for (std::uint32_t y = 0; y < frame.height; ++y)
            EXPECT_EQ(std::memcmp(delivered[i]->row(y), expected[i]->row(y), rowBytes), 0) << "row " << y;
    }
}

// A 256 × 256 half-float frame that runs every half through red, and in other orders through green and
// blue, over alphas that the clamp treats each its own way: zeros of both signs, one, a fraction, above
// one, negative, infinite, the smallest subnormal, and every half in turn. NaN is left out of the channels
// when noNaN is set.
void frameOfEveryHalf(Media::RenderBuffer& frame, bool noNaN) {
    constexpr std::uint32_t side = 256;
    const std::uint16_t alphas[] = {0x0000, 0x8000, 0x3c00, 0x3800, 0x4000, 0xbc00, 0x7c00, 0x0001};
    const auto clean = [noNaN](std::uint32_t h) {
        const auto v = static_cast<std::uint16_t>(h);
        return noNaN && (v & 0x7fff) > 0x7c00 ? static_cast<std::uint16_t>(v & 0xfc00) : v;
    };
    std::vector<std::uint16_t> texels(std::size_t(side) * side * 4);
    for (std::uint32_t i = 0; i < side * side; ++i) {
        texels[i * 4 + 0] = clean(i);
        texels[i * 4 + 1] = clean(i * 40503u);
        texels[i * 4 + 2] = clean(~i);
        texels[i * 4 + 3] = i % 9 == 8 ? clean(i * 2654435761u >> 16) : alphas[i % 9 % 8];
    }
    frame.createTexture2D(side, side);
    d3d().context->updateSubresource(frame.texture, 0, nullptr, texels.data(), side * 8, 0);
}

// The blue-first formats of a half-float frame are read as they are and converted on the read-back
// thread's CPU; for every half the bytes are those of the conversion pass. A NaN under the clamp goes
// through the pass.
TEST(ReadBackFormatTest, TheBlueFirstFormatsAreConvertedOnTheCpuWithThePassBytes) {
    ASSERT_NE(&shaders(), nullptr);
    struct Case {
        std::uint32_t format;
        bool flag;
        bool noNaN;
        bool onCpu;
    };
    const Case cases[] = {{88, false, false, true},
                          {88, true, false, true},
                          {87, false, true, true},
                          {87, false, false, false},
                          {87, true, true, false}};
    Media::FrameReadBack readBack;
    std::uint64_t onCpu = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " flag " << c.flag << " NaN " << !c.noNaN);
        Media::RenderBuffer frame;
        frameOfEveryHalf(frame, c.noNaN);
        const std::shared_ptr<Media::ImageBuffer> expected = frame.copyToImageFormat(c.format, c.flag);
        std::shared_ptr<Media::ImageBuffer> delivered;
        readBack.read(frame, c.format, c.flag, [&](std::shared_ptr<Media::ImageBuffer> image) { delivered = image; });
        readBack.flush();
        onCpu += c.onCpu;
        EXPECT_EQ(readBack.convertedWithoutPass(), onCpu);
        ASSERT_TRUE(delivered);
        EXPECT_EQ(delivered->format, c.format);
        ASSERT_EQ(delivered->width, expected->width);
        ASSERT_EQ(delivered->height, expected->height);
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            const std::uint8_t* got = delivered->row(y);
            const std::uint8_t* want = expected->row(y);
            for (std::uint32_t x = 0; x < frame.width * 4; ++x) {
                ASSERT_EQ(got[x], want[x]) << "pixel " << x / 4 << ", " << y << " byte " << x % 4;
            }
        }
    }
    EXPECT_EQ(readBack.convertedHere(), std::size(cases));
}

// A frame asked for as a 24-bit DIB is the blue-first frame without its fourth byte, bottom row first,
// each row padded to 4 bytes with zeros: from the table in one pass on the read-back thread, with the pass
// profile on (the drawing thread), and from a frame that goes through the pass and is packed afterwards.
TEST(ReadBackFormatTest, TheDibFormatHoldsTheBlueFirstBytesBottomRowFirst) {
    ASSERT_NE(&shaders(), nullptr);
    struct Case {
        const char* name;
        bool everyHalf;  // else the odd-width frame, whose rows are padded
        bool profile;
        bool eightBit;  // a frame of 8-bit texels, which goes through the pass
        std::uint64_t throughTable;
    };
    const Case cases[] = {{"every half", true, false, false, 1},
                          {"odd width", false, false, false, 1},
                          {"odd width, profile", false, true, false, 1},
                          {"8-bit frame", false, false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Media::FrameReadBack readBack;
        Media::RenderBuffer halfFrame;
        Media::RenderBuffer eightBitFrame(Media::ImageFormat::kRGBA);
        Media::RenderBuffer& frame = c.eightBit ? eightBitFrame : halfFrame;
        if (c.everyHalf) {
            frameOfEveryHalf(frame, false);
        } else if (!c.eightBit) {
            frameOfColours(frame);
        } else {
            constexpr std::uint32_t w = 37, h = 5;
            std::vector<std::uint8_t> texels(w * h * 4);
            for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint8_t>(i * 151 + 7);
            frame.createTexture2D(w, h);
            d3d().context->updateSubresource(frame.texture, 0, nullptr, texels.data(), w * 4, 0);
        }
        const std::shared_ptr<Media::ImageBuffer> bgrx = frame.copyToImageFormat(88, true);
        ASSERT_TRUE(bgrx);
        std::shared_ptr<Media::ImageBuffer> dib;
        Platform::Gpu::PassProfile::setEnabled(c.profile);
        readBack.read(frame, Media::ImageFormat::kBGR24Dib, true,
                      [&](std::shared_ptr<Media::ImageBuffer> image) { dib = std::move(image); });
        Platform::Gpu::PassProfile::setEnabled(false);
        readBack.flush();
        EXPECT_EQ(readBack.convertedWithoutPass(), c.throughTable);
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib->format, Media::ImageFormat::kBGR24Dib);
        Media::BitmapInfoHeader header;
        Media::ImageBuffer::getBitmapInfoHeader(header, 88, frame.width, frame.height);
        ASSERT_EQ(dib->pitch, Media::ImageBuffer::getDibStride(header));
        ASSERT_EQ(dib->size, header.biSizeImage);
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            const std::uint8_t* got = dib->row(frame.height - 1 - y);
            const std::uint8_t* want = bgrx->row(y);
            for (std::uint32_t x = 0; x < frame.width * 3; ++x)
                ASSERT_EQ(got[x], want[x / 3 * 4 + x % 3]) << "pixel " << x / 3 << ", " << y << " byte " << x % 3;
            for (std::uint32_t x = frame.width * 3; x < dib->pitch; ++x) ASSERT_EQ(got[x], 0) << "padding of row " << y;
        }
    }
}

// The YUV formats go through compute passes of the drawing thread's service: they are converted there at
// once and only handed over.
TEST(ReadBackFormatTest, YuvFramesAreConvertedOnTheDrawingThread) {
    ASSERT_NE(&shaders(), nullptr);
    System::IniFile tables;
    tables.loadMemory(
        "[YUV2RGB]\n0=BT.601,0,1.0,0.0,1.402,1.0,-0.344136,-0.714136,1.0,1.772,0.0\n[RGB2YUV]\n"
        "0=BT.601,0,0.299,0.587,0.114,-0.168736,-0.331264,0.5,0.5,-0.418688,-0.081312\n");
    Media::YUVformat::InitializeColorTable(tables);
    d3d().outputYUVColorSpace = L"";
    d3d().outputYUVColorRange = 0;
    Media::RenderBuffer frame;
    frameOfColours(frame);
    const std::shared_ptr<Media::ImageBuffer> expected = frame.copyToImageFormat(107, false);
    ASSERT_TRUE(expected);
    Media::FrameReadBack readBack;
    std::shared_ptr<Media::ImageBuffer> delivered;
    readBack.read(frame, 107, false, [&](std::shared_ptr<Media::ImageBuffer> image) { delivered = std::move(image); });
    readBack.flush();
    EXPECT_EQ(readBack.convertedHere(), 0u);
    ASSERT_TRUE(delivered);
    ASSERT_EQ(delivered->width, expected->width);
    ASSERT_EQ(delivered->height, expected->height);
    // Pairs of pixels, two bytes each; the padding after them is left as it was.
    const std::size_t rowBytes = (std::size_t(frame.width) + 1) / 2 * 4;
    for (std::uint32_t y = 0; y < frame.height; ++y)
        EXPECT_EQ(std::memcmp(delivered->row(y), expected->row(y), rowBytes), 0) << "row " << y;
}

// While the pass profile is on, every pass is timed on the drawing thread, the read-back's conversion too,
// so that the profile's sums add up to the frame time.
TEST(ReadBackFormatTest, WithThePassProfileOnFramesAreConvertedOnTheDrawingThread) {
    ASSERT_NE(&shaders(), nullptr);
    Media::FrameReadBack readBack;
    // A blue-first format goes through the table there too, as the read-back thread would convert it; the
    // others through their pass. Either way the frame keeps its texture.
    struct Case {
        std::uint32_t format;
        bool flag;
        std::uint64_t throughTable;
    };
    const Case cases[] = {{88, true, 1}, {87, true, 1}, {28, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " flag " << c.flag);
        Media::RenderBuffer frame;
        frameOfColours(frame);
        const std::shared_ptr<Media::ImageBuffer> expected = frame.copyToImageFormat(c.format, c.flag);
        std::shared_ptr<Media::ImageBuffer> delivered;
        std::thread::id deliveredOn;
        Platform::Gpu::PassProfile::setEnabled(true);
        readBack.read(frame, c.format, c.flag, [&](std::shared_ptr<Media::ImageBuffer> image) {
            delivered = std::move(image);
            deliveredOn = std::this_thread::get_id();
        });
        Platform::Gpu::PassProfile::setEnabled(false);
        readBack.flush();
        EXPECT_TRUE(frame.texture);
        EXPECT_EQ(readBack.convertedWithoutPass(), c.throughTable);
        ASSERT_TRUE(delivered);
        EXPECT_NE(deliveredOn, std::this_thread::get_id());
        for (std::uint32_t y = 0; y < frame.height; ++y)
            EXPECT_EQ(std::memcmp(delivered->row(y), expected->row(y), std::size_t(frame.width) * 4), 0) << "row " << y;
    }
    EXPECT_EQ(readBack.convertedHere(), 0u);
}

}  // namespace
