// Format conversion on the GPU: every input format into the working format (YUV through the colour
// settings), frames out to YC48 and YUY2, and the pairs that are refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "media/ShaderSetFixture.h"
#include "media/YUVformat.h"

namespace {

using namespace ShaderTest;
using Media::ImageBuffer;
namespace Format = Media::ImageFormat;

// A limited-range test matrix (BT.601) and a second, clearly different one for the automatic choice.
const char* kTables =
    "[YUV2RGB]\n"
    "0=BT.601,0,1.0,0.0,1.402,1.0,-0.344136,-0.714136,1.0,1.772,0.0\n"
    "1=Swap,720,0.0,1.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0\n"
    "[RGB2YUV]\n"
    "0=BT.601,0,0.299,0.587,0.114,-0.168736,-0.331264,0.5,0.5,-0.418688,-0.081312\n"
    "1=BT.709,720,0.2126,0.7152,0.0722,-0.114572,-0.385428,0.5,0.5,-0.454153,-0.045847\n";

class ResourceConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MediaTest::direct3D().service);
        shaders();
        System::IniFile ini;
        ini.loadMemory(kTables);
        Media::YUVformat::InitializeColorTable(ini);
        d3d().outputYUVColorSpace = L"";
        d3d().outputYUVColorRange = 0;
    }

    Image convert(const ImageBuffer& image, const Media::ConvertOptions& options = {}) {
        Media::ResourceBuffer destination(1, 1);
        Media::ResourceConvert().convert(image, destination, options);
        EXPECT_EQ(destination.width, image.width);
        EXPECT_EQ(destination.height, image.height);
        return MediaTest::readImage(destination);
    }
};

std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// What the YUV-to-RGB pass gives for channels as the GPU reads them.
Px toRgb(const Media::YUVformat::Block& b, const Px& c) {
    const Px v{c[0] + b.offset[0], c[1] + b.offset[1], c[2] + b.offset[2], 1 + b.offset[3]};
    Px r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i] += b.transform[i][j] * v[j];
    return r;
}

std::shared_ptr<ImageBuffer> yuy2(std::uint32_t height, const std::vector<std::uint8_t>& pairs) {
    auto image = ImageBuffer::makeShared(Format::kYUY2, std::uint32_t(pairs.size() / 2), height);
    for (std::uint32_t y = 0; y < height; ++y) std::memcpy(image->row(y), pairs.data(), pairs.size());
    return image;
}

TEST_F(ResourceConvertTest, Yuy2UsesTheChosenMatrixAndRange) {
    // Two pairs: (Y 16, Y 235) at neutral chroma, and a reddish pair.
    const std::vector<std::uint8_t> pairs = {16, 128, 235, 128, 81, 90, 81, 240};
    auto expect = [&](const ImageBuffer& image, const Media::YUVformat::Block& block, const Media::ConvertOptions& o) {
        Image expected(4, image.height);
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) {
                const std::uint8_t* pair = &pairs[(x / 2) * 4];
                const Px c{pair[1] / 255.0f, pair[x % 2 == 0 ? 0 : 2] / 255.0f, pair[3] / 255.0f, 0};
                const Px p = toRgb(block, c);
                expected.set(x, y, p[0], p[1], p[2], p[3]);
            }
        EXPECT_TRUE(imagesMatch(convert(image, o), expected, kHalfRelative));
    };
    const auto& table = Media::YUVformat::yuvToRgbTable();
    auto small = yuy2(2, pairs);
    expect(*small, table[0].limited8, {});
    expect(*small, table[0].full8, {0, 1});
    expect(*small, table[1].limited8, {2, 0});   // chosen by number
    expect(*small, table[1].limited8, {99, 0});  // beyond the table: the last setting
    auto tall = yuy2(720, pairs);
    expect(*tall, table[1].limited8, {});  // chosen by height

    // Black and white at video levels.
    const Image out = convert(*small);
    EXPECT_NEAR(out.at(0, 0)[0], 0, 2e-3);
    EXPECT_NEAR(out.at(1, 0)[1], 1, 2e-3);
    EXPECT_NEAR(out.at(1, 0)[3], 1, 2e-3);
}

// A YUY2 picture of odd width holds its last pixel in a half-used pair; it converts to its own width.
TEST_F(ResourceConvertTest, AnOddWidthYuy2PictureConvertsToItsOwnWidth) {
    const std::uint8_t pairs[8] = {16, 128, 235, 128, 81, 90, 200, 240};
    auto image = ImageBuffer::makeShared(Format::kYUY2, 3, 2);
    for (std::uint32_t y = 0; y < 2; ++y) std::memcpy(image->row(y), pairs, sizeof pairs);
    const auto& block = Media::YUVformat::yuvToRgbTable()[0].limited8;
    Image expected(3, 2);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3; ++x) {
            const std::uint8_t* pair = &pairs[(x / 2) * 4];
            const Px p = toRgb(block, {pair[1] / 255.0f, pair[x % 2 == 0 ? 0 : 2] / 255.0f, pair[3] / 255.0f, 0});
            expected.set(x, y, p[0], p[1], p[2], p[3]);
        }
    EXPECT_TRUE(imagesMatch(convert(*image), expected, kHalfRelative));
}

TEST_F(ResourceConvertTest, SixteenBitYuvUsesTheSixteenBitBlock) {
    auto image = ImageBuffer::makeShared(Format::kYC48, 2, 1);
    const std::int16_t values[8] = {4096, 0, 0, 0, 2048, 1024, -1024, 0};  // white; grey with chroma
    std::memcpy(image->data(), values, sizeof values);
    const auto& block = Media::YUVformat::yuvToRgbTable()[0].bit16;
    Image expected(2, 1);
    for (int x = 0; x < 2; ++x) {
        const Px p =
            toRgb(block, {values[4 * x] / 32767.0f, values[4 * x + 1] / 32767.0f, values[4 * x + 2] / 32767.0f, 0});
        expected.set(std::uint32_t(x), 0, p[0], p[1], p[2], p[3]);
    }
    EXPECT_NEAR(expected.at(0, 0)[0], 1, 1e-4);
    EXPECT_TRUE(imagesMatch(convert(*image), expected, kHalfRelative));
}

TEST_F(ResourceConvertTest, RgbFormatsArePremultipliedOrCopied) {
    struct Case {
        std::uint32_t format;
        std::vector<std::uint8_t> bytes;  // two pixels
        Image expected;
    };
    const std::uint16_t half = GpuTest::toHalf(0.5f), one = GpuTest::toHalf(1);
    std::vector<std::uint8_t> halves(16);
    const std::uint16_t h[8] = {half, one, 0, half, one, one, one, one};
    std::memcpy(halves.data(), h, 16);
    std::vector<std::uint8_t> unorm(16);
    const std::uint16_t u[8] = {65535, 0, 32768, 65535, 0, 0, 0, 0};
    std::memcpy(unorm.data(), u, 16);
    const std::vector<Case> cases = {
        {Format::kRGBA,
         {255, 128, 0, 128, 0, 0, 255, 255},
         makeImage(2, 1, {{0.502f, 0.2519f, 0, 0.502f}, {0, 0, 1, 1}})},
        {Format::kBGRA,
         {255, 128, 0, 128, 0, 0, 255, 255},
         makeImage(2, 1, {{0, 0.2519f, 0.502f, 0.502f}, {1, 0, 0, 1}})},
        {Format::kBGRX, {255, 128, 0, 7, 0, 0, 255, 0}, makeImage(2, 1, {{0, 0.502f, 1, 1}, {1, 0, 0, 1}})},
        {Format::kHalfFloat, halves, makeImage(2, 1, {{0.5f, 1, 0, 0.5f}, {1, 1, 1, 1}})},
        {Format::kUNorm16, unorm, makeImage(2, 1, {{1, 0, 0.5f, 1}, {0, 0, 0, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        auto image = ImageBuffer::makeShared(c.format, 2, 1);
        std::memcpy(image->data(), c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(imagesMatch(convert(*image), c.expected, kHalfRelative));
    }
}

// A picture of more than 64 MiB goes up in bands of rows; every row lands where it belongs, the rows of
// the last, shorter band too.
TEST_F(ResourceConvertTest, ABigPictureConvertsInBandsToTheSamePixels) {
    constexpr std::uint32_t w = 4096, h = 2100;
    auto image = ImageBuffer::makeShared(Format::kUNorm16, w, h);
    ASSERT_EQ(Media::ResourceConvert::bandRows(image->pitch, h), 2048u) << "the picture must take two bands";
    const auto value = [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint16_t>((y * 61 + x) * 16); };
    for (std::uint32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(image->data() + std::size_t(y) * image->pitch);
        for (std::uint32_t x = 0; x < w; ++x) {
            row[4 * x] = value(x, y);
            row[4 * x + 1] = static_cast<std::uint16_t>(y * 31);
            row[4 * x + 2] = static_cast<std::uint16_t>(x * 16);
            row[4 * x + 3] = 65535;
        }
    }
    Image expected(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            expected.set(x, y, value(x, y) / 65535.0f, (y * 31) / 65535.0f, (x * 16) / 65535.0f, 1);
    EXPECT_TRUE(imagesMatch(convert(*image), expected, kHalfRelative));
}

// A picture past the texture limit (16384 a side) converts its top-left part, whether it goes up whole or
// in bands; what lies past the limit is never read.
TEST_F(ResourceConvertTest, APicturePastTheTextureLimitConvertsItsTopLeftPart) {
    constexpr std::uint32_t limit = Media::ResourceBuffer::kMaxSize;
    {
        // YUY2, uploaded whole: the pairs past the limit are white, the ones inside carry the column.
        std::vector<std::uint8_t> pairs(std::size_t(limit + 2) * 2);
        for (std::uint32_t x = 0; x < limit + 2; x += 2) {
            const bool past = x >= limit;
            const std::uint8_t y0 = past ? 235 : std::uint8_t(16 + x % 200),
                               y1 = past ? 235 : std::uint8_t(20 + x % 190);
            const std::uint8_t u = past ? 128 : std::uint8_t(100 + x % 50), v = past ? 128 : std::uint8_t(90 + x % 70);
            std::uint8_t* pair = &pairs[std::size_t(x) * 2];
            pair[0] = y0, pair[1] = u, pair[2] = y1, pair[3] = v;
        }
        auto image = yuy2(2, pairs);
        const auto& block = Media::YUVformat::yuvToRgbTable()[0].limited8;
        Image expected(limit, 2);
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < limit; ++x) {
                const std::uint8_t* pair = &pairs[std::size_t(x / 2) * 4];
                const Px p = toRgb(block, {pair[1] / 255.0f, pair[x % 2 == 0 ? 0 : 2] / 255.0f, pair[3] / 255.0f, 0});
                expected.set(x, y, p[0], p[1], p[2], p[3]);
            }
        Media::ResourceBuffer destination(1, 1);
        Media::ResourceConvert().convert(*image, destination, {});
        EXPECT_EQ(destination.width, limit);
        EXPECT_TRUE(imagesMatch(MediaTest::readImage(destination), expected, kHalfRelative));
    }
    {
        // 16-bit RGBA wide enough to go up in bands of rows.
        constexpr std::uint32_t w = 20000, h = 500;
        auto image = ImageBuffer::makeShared(Format::kUNorm16, w, h);
        ASSERT_LT(Media::ResourceConvert::bandRows(image->pitch, h), h) << "the picture must take bands";
        const auto value = [](std::uint32_t x, std::uint32_t y) {
            return static_cast<std::uint16_t>((x * 3 + y * 97) * 16);
        };
        for (std::uint32_t y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(image->data() + std::size_t(y) * image->pitch);
            for (std::uint32_t x = 0; x < w; ++x) {
                row[4 * x] = x >= limit ? 65535 : value(x, y);
                row[4 * x + 1] = static_cast<std::uint16_t>(y * 64);
                row[4 * x + 2] = 0;
                row[4 * x + 3] = 65535;
            }
        }
        Media::ResourceBuffer destination(1, 1);
        Media::ResourceConvert().convert(*image, destination, {});
        EXPECT_EQ(destination.width, limit);
        EXPECT_EQ(destination.height, h);
        Image expected(limit, h);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < limit; ++x)
                expected.set(x, y, value(x, y) / 65535.0f, (y * 64) / 65535.0f, 0, 1);
        EXPECT_TRUE(imagesMatch(MediaTest::readImage(destination), expected, kHalfRelative));
    }
}

// A picture wider or taller than the largest texture keeps its top-left part, whether it is uploaded as it
// is (the pixel format) or converted: the device refuses a texture of its whole size.
TEST_F(ResourceConvertTest, PicturesBeyondTheLargestTextureKeepTheirTopLeftPart) {
    constexpr std::uint32_t kMost = Media::ResourceBuffer::kMaxSize, kLong = kMost + 2;
    for (const std::uint32_t format : {Format::kHalfFloat, Format::kBGRA}) {
        for (const bool wide : {true, false}) {
            SCOPED_TRACE(std::to_string(format) + (wide ? " wide" : " tall"));
            const std::uint32_t w = wide ? kLong : 1, h = wide ? 1 : kLong;
            // Green within the largest side, red beyond it.
            auto image = ImageBuffer::makeShared(format, w, h);
            for (std::uint32_t i = 0; i < kLong; ++i) {
                const bool beyond = i >= kMost;
                std::uint8_t* p =
                    wide ? image->data() + std::size_t(i) * (format == Format::kBGRA ? 4 : 8) : image->row(i);
                if (format == Format::kBGRA) {
                    const std::uint8_t bgra[4] = {0, std::uint8_t(beyond ? 0 : 255), std::uint8_t(beyond ? 255 : 0),
                                                  255};
                    std::memcpy(p, bgra, 4);
                } else {
                    const std::uint16_t zero = GpuTest::toHalf(0), one = GpuTest::toHalf(1);
                    const std::uint16_t rgba[4] = {beyond ? one : zero, beyond ? zero : one, zero, one};
                    std::memcpy(p, rgba, 8);
                }
            }
            Media::ResourceBuffer buffer(*image, Media::ConvertOptions{});
            ASSERT_EQ(buffer.width, wide ? kMost : 1u);
            ASSERT_EQ(buffer.height, wide ? 1u : kMost);
            const Image read = MediaTest::readImage(buffer);
            for (const std::uint32_t i : {0u, kMost - 1}) {
                const float* p = read.at(wide ? i : 0, wide ? 0 : i);
                EXPECT_NEAR(p[0], 0, 0.01) << i;
                EXPECT_NEAR(p[1], 1, 0.01) << i;
            }
        }
    }
}

TEST_F(ResourceConvertTest, UnsupportedPairsAreRefused) {
    auto image = ImageBuffer::makeShared(Format::kUNorm16, 2, 2);
    Media::ResourceBuffer rgba(2, 2, 28);
    const std::string text = errorText([&] { Media::ResourceConvert().convert(*image, rgba, {}); });
    EXPECT_NE(text.find("unsupported convert format."), std::string::npos) << text;
    EXPECT_NE(text.find("DXGI format 11 -> 28"), std::string::npos) << text;
    EXPECT_NE(text.find("Media::ResourceConvert::convert"), std::string::npos) << text;

    Media::RenderBuffer frame;
    frame.createTexture2D(2, 2);
    const std::string out = errorText([&] { Media::ResourceConvert().convertToImage(frame, 28); });
    EXPECT_NE(out.find("DXGI format 10 -> 28"), std::string::npos) << out;
}

TEST_F(ResourceConvertTest, FramesLeaveAsYc48OrYuy2) {
    // A frame of white, black, mid grey and red.
    Media::RenderBuffer frame;
    frame.createTexture2D(4, 1);
    auto content =
        MediaTest::makeBuffer(makeImage(4, 1, {{1, 1, 1, 1}, {0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {1, 0, 0, 1}}));
    d3d().context->copyResource(frame.texture, content->texture);

    auto packed = Media::ResourceConvert().convertToImage(frame, Format::kYUY2);
    ASSERT_EQ(packed->format, Format::kYUY2);
    ASSERT_EQ(packed->width, 4u);
    // Limited range: Y 235 for white and 16 for black, neutral chroma 128; chroma of the first of each pair.
    const std::uint8_t* p = packed->row(0);
    EXPECT_NEAR(p[0], 235, 1);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[2], 16, 1);
    EXPECT_NEAR(p[3], 128, 1);
    EXPECT_NEAR(p[4], 16 + 219 * 0.5, 1);
    EXPECT_NEAR(p[6], 16 + 219 * 0.299, 1);  // red's luma, with grey's chroma
    EXPECT_NEAR(p[7], 128, 1);

    d3d().outputYUVColorRange = 1;
    d3d().outputYUVColorSpace = L"BT.709";
    auto full = Media::ResourceConvert().convertToImage(frame, Format::kYUY2);
    EXPECT_NEAR(full->row(0)[0], 255, 1);
    EXPECT_NEAR(full->row(0)[2], 0, 1);
    EXPECT_NEAR(full->row(0)[6], 255 * 0.2126, 1);  // the BT.709 luma of red, chosen by name

    d3d().outputYUVColorSpace = L"";
    auto yc48 = Media::ResourceConvert().convertToImage(frame, Format::kYC48);
    ASSERT_EQ(yc48->format, Format::kYC48);
    std::int16_t v[16];
    std::memcpy(v, yc48->row(0), sizeof v);
    EXPECT_NEAR(v[0], 4096, 2);  // white: Y 4096
    EXPECT_NEAR(v[1], 0, 2);     // neutral chroma 0
    EXPECT_NEAR(v[4], 0, 2);     // black
    EXPECT_NEAR(v[12], 4096 * 0.299, 2);
    EXPECT_NEAR(v[15], 32767, 2);  // alpha passes unscaled (1.0 of the SNORM texture)
}

// A frame's levels above white and below black go into the matrix as they are: YC48 holds them, and an
// 8-bit frame keeps the head room above Y 235 and the foot room below Y 16.
TEST_F(ResourceConvertTest, FramesKeepLevelsBeyondWhiteAndBlack) {
    Media::RenderBuffer frame;
    frame.createTexture2D(4, 1);
    auto content = MediaTest::makeBuffer(
        makeImage(4, 1, {{1.5f, 1.5f, 1.5f, 1}, {-0.05f, -0.05f, -0.05f, 1}, {1.25f, 0, 0, 1}, {0, 0, 0, 1}}));
    d3d().context->copyResource(frame.texture, content->texture);

    auto yc48 = Media::ResourceConvert().convertToImage(frame, Format::kYC48);
    std::int16_t v[16];
    std::memcpy(v, yc48->row(0), sizeof v);
    EXPECT_NEAR(v[0], 4096 * 1.5, 3);    // above white
    EXPECT_NEAR(v[4], -4096 * 0.05, 3);  // below black
    EXPECT_NEAR(v[8], 4096 * 0.299 * 1.25, 3);
    EXPECT_NEAR(v[10], 4096 * 0.5 * 1.25, 3);  // Cr of the bright red

    auto packed = Media::ResourceConvert().convertToImage(frame, Format::kYUY2);
    const std::uint8_t* p = packed->row(0);
    EXPECT_EQ(p[0], 255);  // 16 + 219 * 1.5 is past the byte
    EXPECT_NEAR(p[2], 16 - 219 * 0.05, 1);
    EXPECT_NEAR(p[4], 16 + 219 * 0.299 * 1.25, 1);
}

// The automatic colour setting follows the picture height in both directions (threshold 720 here), and a
// chosen number or output name overrides it.
TEST_F(ResourceConvertTest, TheAutomaticSettingFollowsThePictureHeight) {
    // In: a YC48 pixel of Y 0.25 and Cb 0.5; the second setting of the table swaps Y and Cb.
    const std::int16_t yc48[4] = {1024, 2048, 0, 0};
    auto inputRed = [&](std::uint32_t height, std::uint32_t setting) {
        auto image = ImageBuffer::makeShared(Format::kYC48, 1, height);
        for (std::uint32_t y = 0; y < height; ++y) std::memcpy(image->row(y), yc48, sizeof yc48);
        return convert(*image, {setting, 0}).at(0, height - 1)[0];
    };
    EXPECT_NEAR(inputRed(720, 0), 0.5f, 2e-3);   // the swap, by height
    EXPECT_NEAR(inputRed(719, 0), 0.25f, 2e-3);  // BT.601: R = Y with no Cr
    EXPECT_NEAR(inputRed(720, 1), 0.25f, 2e-3);  // chosen by number over the height
    EXPECT_NEAR(inputRed(2, 2), 0.5f, 2e-3);
    EXPECT_NEAR(inputRed(2, 7), 0.5f, 2e-3);  // a number beyond the table takes its last setting

    // Out: the luma of red is BT.709's from 720 rows, BT.601's below; an unknown name is automatic.
    auto outputLuma = [&](std::uint32_t height) {
        Media::RenderBuffer frame;
        frame.createTexture2D(2, height);
        auto content = MediaTest::makeBuffer(filledImage(2, height, {1, 0, 0, 1}));
        d3d().context->copyResource(frame.texture, content->texture);
        auto image = Media::ResourceConvert().convertToImage(frame, Format::kYC48);
        std::int16_t v[4];
        std::memcpy(v, image->row(height - 1), sizeof v);
        return v[0];
    };
    EXPECT_NEAR(outputLuma(720), 4096 * 0.2126, 2);
    EXPECT_NEAR(outputLuma(719), 4096 * 0.299, 2);
    d3d().outputYUVColorSpace = L"BT.2020";
    EXPECT_NEAR(outputLuma(720), 4096 * 0.2126, 2);
    d3d().outputYUVColorSpace = L"BT.601";
    EXPECT_NEAR(outputLuma(720), 4096 * 0.299, 2);
}

}  // namespace
