#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "media/ImageBuffer.h"
#include "platform/draw2d/RenderTarget.h"
#include "support/LogCapture.h"

namespace {

using Media::BitmapInfoHeader;
using Media::ImageBuffer;
namespace Format = Media::ImageFormat;
using Bytes = std::vector<std::uint8_t>;

std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

BitmapInfoHeader headerFor(std::uint32_t format, std::uint32_t width, std::uint32_t height) {
    BitmapInfoHeader h{};
    ImageBuffer::getBitmapInfoHeader(h, format, width, height);
    return h;
}

void fill(ImageBuffer& image, std::uint8_t seed) {
    for (std::uint32_t i = 0; i < image.size; ++i) image.data()[i] = std::uint8_t(seed + i * 7);
}

TEST(ImageBufferTest, DefaultPitchIsRoundedUpTo32Bytes) {
    struct Case {
        std::uint32_t format, width, pitch, expectedPitch;
    };
    const Case cases[] = {{Format::kBGRA, 100, 0, 416},      {Format::kYUY2, 100, 0, 224},
                          {Format::kHalfFloat, 100, 0, 800}, {Format::kRGBA, 10, 0, 64},
                          {Format::kBGRA, 100, 400, 400},    {Format::kYC48, 1, 0, 32}};
    for (const Case& c : cases) {
        const auto image = ImageBuffer::makeShared(c.format, c.width, 3, c.pitch);
        EXPECT_EQ(image->pitch, c.expectedPitch) << c.format << " " << c.width;
        EXPECT_EQ(image->size, c.expectedPitch * 3) << c.format;
        EXPECT_GE(image->pixels.size(), image->size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image->data()) % 32, 0u);
    }
    EXPECT_NE(errorText([] { ImageBuffer::makeShared(2, 10, 10); }).find("image format not supported."),
              std::string::npos);
    EXPECT_NE(errorText([] { ImageBuffer::getDefaultPitchSize(2, 10); }).find("dxgi format = 2"), std::string::npos);
}

TEST(ImageBufferTest, ReallocationReusesMemoryThatIsLargeEnough) {
    auto image = ImageBuffer::makeShared(Format::kBGRA, 64, 64);
    const std::uint8_t* before = image->data();
    image->allocate(16, 16, 0);
    EXPECT_EQ(image->data(), before);
    EXPECT_EQ(image->pitch, 64u);
    EXPECT_EQ(image->size, 64u * 16);
    image->allocate(16, 16, 100);  // a new pitch resizes in place
    EXPECT_EQ(image->pitch, 100u);
    EXPECT_EQ(image->size, 1600u);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOBRIX_SANITIZER_SHADOW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MOBRIX_SANITIZER_SHADOW 1
#endif
#endif

// Growing an image into memory that cannot be had throws and leaves an empty image, not one whose size
// still describes the rows it lost with its old memory.
TEST(ImageBufferTest, AFailedAllocationLeavesAnEmptyImage) {
#ifdef MOBRIX_SANITIZER_SHADOW
    GTEST_SKIP() << "the sanitizers' shadow memory does not live with a limit on the address space";
#else
    auto image = ImageBuffer::makeShared(Format::kBGRX, 16, 16);
    fill(*image, 9);
    // Room for 64 MiB more than the process holds now; the new rows want 1 GiB.
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    ASSERT_GT(pages, 0u);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    rlimit small = before;
    small.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &small), 0);
    const std::string text = errorText([&] { image->allocate(16384, 16384, 0); });
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);

    EXPECT_NE(text.find("Not enough memory"), std::string::npos) << text;
    ASSERT_EQ(image->width, 0u);
    ASSERT_EQ(image->height, 0u);
    ASSERT_EQ(image->size, 0u);
    // What reads or clears the image by its size touches nothing.
    image->convertFrom(headerFor(Format::kBGRA, 16, 16), nullptr, 0);
    image->allocate(4, 4);
    EXPECT_EQ(image->pitch, 32u);
    EXPECT_NE(image->data(), nullptr);
#endif
}

TEST(ImageBufferTest, BitmapInfoHeaderDescribesEveryDibFormat) {
    struct Case {
        std::uint32_t format, width;
        std::uint16_t bits;
        const char* fourcc;  // null: BI_RGB
        std::uint32_t rowBytes;
    };
    const Case cases[] = {{Format::kBGRX, 5, 24, nullptr, 16},     {Format::kYC48, 3, 48, "YC48", 20},
                          {Format::kHalfFloat, 3, 64, "HF64", 24}, {Format::kUNorm16, 1, 64, "PA64", 8},
                          {Format::kBGRA, 3, 32, nullptr, 12},     {Format::kYUY2, 3, 16, "YUY2", 8}};
    for (const Case& c : cases) {
        const BitmapInfoHeader h = headerFor(c.format, c.width, 7);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, std::int32_t(c.width));
        EXPECT_EQ(h.biHeight, 7);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bits) << c.format;
        const std::uint32_t compression =
            c.fourcc ? Media::makeFourCC(c.fourcc[0], c.fourcc[1], c.fourcc[2], c.fourcc[3]) : Media::kBiRgb;
        EXPECT_EQ(h.biCompression, compression) << c.format;
        EXPECT_EQ(h.biSizeImage, c.rowBytes * 7) << c.format;
    }
    BitmapInfoHeader untouched{};
    const std::string text = errorText([&] { ImageBuffer::getBitmapInfoHeader(untouched, Format::kRGBA, 4, 4); });
    EXPECT_NE(text.find("image format not supported."), std::string::npos) << text;
    EXPECT_NE(text.find("dxgi format = 28"), std::string::npos) << text;
    EXPECT_EQ(untouched.biSize, 0u);
}

TEST(ImageBufferTest, TwentyFourBitDibIsBottomUpWithAPaddingByte) {
    // 2 × 2: the first DIB row (the bottom row) holds A and B, the second C and D; rows padded to 8 bytes.
    const Bytes dib = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    ImageBuffer image(Format::kBGRX);
    image.allocate(2, 2);
    image.convertFrom(headerFor(Format::kBGRX, 2, 2), dib.data(), dib.size());
    const Bytes top(image.row(0), image.row(0) + 8), bottom(image.row(1), image.row(1) + 8);
    EXPECT_EQ(top, (Bytes{7, 8, 9, 0, 10, 11, 12, 0}));
    EXPECT_EQ(bottom, (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));

    Bytes back(dib.size(), 0xEE);
    image.convertTo(headerFor(Format::kBGRX, 2, 2), back.data(), back.size());
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 6), Bytes(dib.begin(), dib.begin() + 6));
    EXPECT_EQ(Bytes(back.begin() + 8, back.begin() + 14), Bytes(dib.begin() + 8, dib.begin() + 14));
}

TEST(ImageBufferTest, EveryDibFormatRoundTrips) {
    for (std::uint32_t format : {Format::kHalfFloat, Format::kUNorm16, Format::kYC48, Format::kBGRA, Format::kBGRX,
                                 Format::kBGR24Dib, Format::kYUY2}) {
        for (std::uint32_t pitch : {0u, 200u}) {  // default pitch and one wider than the rows
            ImageBuffer image(format);
            image.allocate(5, 3, pitch);
            fill(image, std::uint8_t(format));
            if (format == Format::kBGRX)  // the unused byte does not survive a 24-bit DIB
                for (std::uint32_t y = 0; y < 3; ++y)
                    for (int x = 0; x < 5; ++x) image.row(y)[x * 4 + 3] = 0;
            if (format == Format::kYC48)  // nor the fourth value of a 48-bit one
                for (std::uint32_t y = 0; y < 3; ++y)
                    for (int x = 0; x < 5; ++x) image.row(y)[x * 8 + 6] = image.row(y)[x * 8 + 7] = 0;
            const BitmapInfoHeader h = headerFor(format, 5, 3);
            Bytes dib(h.biSizeImage);
            image.convertTo(h, dib.data(), dib.size());
            ImageBuffer copy(format);
            copy.allocate(5, 3, pitch);
            copy.convertFrom(h, dib.data(), dib.size());
            const std::size_t rowBytes = format == Format::kYUY2 ? 12 : ImageBuffer::bytesPerPixel(format) * 5;
            for (std::uint32_t y = 0; y < 3; ++y)
                EXPECT_EQ(std::memcmp(copy.row(y), image.row(y), rowBytes), 0) << format << " row " << y;
        }
    }
}

// Which DIB row meets which image row: 32-bit DIBs are stored bottom row first, the 16- and 64-bit forms
// top row first (24 and 48 bits: the tests above). A round trip would not tell a missing flip.
TEST(ImageBufferTest, DibRowsMeetImageRowsInTheirOrder) {
    constexpr std::uint32_t kWidth = 2, kHeight = 3;
    const struct {
        std::uint32_t format;
        bool bottomUp;
    } cases[] = {{Format::kBGRA, true}, {Format::kYUY2, false}, {Format::kHalfFloat, false}, {Format::kUNorm16, false}};
    for (const auto& c : cases) {
        const BitmapInfoHeader h = headerFor(c.format, kWidth, kHeight);
        const std::size_t stride = h.biSizeImage / kHeight;
        Bytes dib(h.biSizeImage);
        for (std::uint32_t r = 0; r < kHeight; ++r) std::memset(&dib[r * stride], int(r + 1), stride);
        ImageBuffer image(c.format);
        image.allocate(kWidth, kHeight);
        image.convertFrom(h, dib.data(), dib.size());
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            const std::uint32_t dibRow = c.bottomUp ? kHeight - 1 - y : y;
            EXPECT_EQ(Bytes(image.row(y), image.row(y) + stride), Bytes(stride, std::uint8_t(dibRow + 1)))
                << c.format << " image row " << y;
        }
        for (std::uint32_t y = 0; y < kHeight; ++y) std::memset(image.row(y), int(0x40 + y), stride);
        Bytes out(h.biSizeImage, 0);
        image.convertTo(h, out.data(), out.size());
        for (std::uint32_t r = 0; r < kHeight; ++r) {
            const std::uint32_t imageRow = c.bottomUp ? kHeight - 1 - r : r;
            EXPECT_EQ(Bytes(&out[r * stride], &out[r * stride] + stride), Bytes(stride, std::uint8_t(0x40 + imageRow)))
                << c.format << " DIB row " << r;
        }
    }
}

// Rows wide enough for the eight-pixel groups of the repacking, with and without pixels after the last
// group, give the bytes of each pixel as the table of the DIB forms says. The DIB buffers are exactly as
// long as their rows, so a group that read or wrote past its pixels would show in the sanitizer build.
TEST(ImageBufferTest, WideRowsRepackPixelForPixel) {
    std::uint32_t seed = 12345;
    const auto randomBytes = [&seed](std::size_t n) {
        Bytes b(n);
        for (std::uint8_t& v : b) v = std::uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        return b;
    };
    constexpr std::uint32_t kHeight = 3;
    for (const std::uint32_t width : {8u, 16u, 21u, 36u}) {
        SCOPED_TRACE(width);
        // 24 bits: bottom-up B, G, R into B, G, R, 0; 48 bits: three 16-bit values into four with the
        // fourth 0, top-down; and back.
        const struct {
            std::uint32_t format, dibBytes, imageBytes;
            bool bottomUp;
        } forms[] = {{Format::kBGRX, 3, 4, true}, {Format::kYC48, 6, 8, false}};
        for (const auto& form : forms) {
            SCOPED_TRACE(form.format);
            const BitmapInfoHeader h = headerFor(form.format, width, kHeight);
            const std::size_t stride = (width * form.dibBytes + 3) / 4 * 4;
            const Bytes dib = randomBytes(h.biSizeImage);
            ImageBuffer image(form.format);
            image.allocate(width, kHeight);
            image.convertFrom(h, dib.data(), dib.size());
            for (std::uint32_t y = 0; y < kHeight; ++y)
                for (std::uint32_t x = 0; x < width; ++x) {
                    const std::uint8_t* d = &dib[(form.bottomUp ? kHeight - 1 - y : y) * stride + form.dibBytes * x];
                    Bytes expected(form.imageBytes, 0);
                    std::memcpy(expected.data(), d, form.dibBytes);
                    const std::uint8_t* pixel = image.row(y) + form.imageBytes * x;
                    ASSERT_EQ(Bytes(pixel, pixel + form.imageBytes), expected) << "pixel " << x << ", " << y;
                }
            Bytes back(dib.size(), 0xEE);
            image.convertTo(h, back.data(), back.size());
            for (std::uint32_t y = 0; y < kHeight; ++y)
                ASSERT_EQ(std::memcmp(&back[y * stride], &dib[y * stride], width * form.dibBytes), 0) << "row " << y;
        }
        // YUY2 packing of a source exactly as long as its rows.
        {
            const Bytes source = randomBytes(std::size_t(width) * 4 * kHeight);
            ImageBuffer image;
            image.packYUY2(source.data(), width, kHeight, width * 4);
            for (std::uint32_t y = 0; y < kHeight; ++y)
                for (std::uint32_t x = 0; x + 1 < width; x += 2) {
                    const std::uint8_t* p = &source[(y * width + x) * 4];
                    ASSERT_EQ(Bytes(image.row(y) + 2 * x, image.row(y) + 2 * x + 4), (Bytes{p[0], p[1], p[4], p[2]}))
                        << "pair at " << x << ", " << y;
                }
        }
    }
}

TEST(ImageBufferTest, MismatchedBitCountZeroesTheImageWithAWarning) {
    ::Test::LogCapture log;
    ImageBuffer image(Format::kBGRX);
    image.allocate(2, 2);
    fill(image, 1);
    const Bytes dib(16, 0xAB);
    image.convertFrom(headerFor(Format::kBGRA, 2, 2), dib.data(), dib.size());
    for (std::uint32_t i = 0; i < image.size; ++i) ASSERT_EQ(image.data()[i], 0) << i;
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].place, "Media::ImageBuffer::convertFrom");
    EXPECT_NE(warnings[0].message.find("bit=32 fcc=0000"), std::string::npos) << warnings[0].message;

    // convertTo leaves the DIB untouched for such a pair.
    Bytes out(16, 0x5A);
    image.convertTo(headerFor(Format::kBGRA, 2, 2), out.data(), out.size());
    EXPECT_EQ(out, Bytes(16, 0x5A));
}

TEST(ImageBufferTest, HeaderThatDoesNotFitTheImageIsRefused) {
    ImageBuffer image(Format::kBGRA);
    image.allocate(4, 4);
    fill(image, 3);
    const Bytes before(image.data(), image.data() + image.size);
    Bytes dib(4 * 4 * 4 * 4, 0);  // four times what a 4 × 4 picture needs

    struct Case {
        const char* name;
        BitmapInfoHeader header;
        std::size_t dibSize;
    };
    BitmapInfoHeader wider = headerFor(Format::kBGRA, 8, 4), taller = headerFor(Format::kBGRA, 4, 8),
                     flipped = headerFor(Format::kBGRA, 4, 4), ok = headerFor(Format::kBGRA, 4, 4);
    flipped.biHeight = -4;
    const Case cases[] = {{"wider", wider, dib.size()},
                          {"taller", taller, dib.size()},
                          {"negative height", flipped, dib.size()},
                          {"dib smaller than its header says", ok, 4 * 4 * 4 - 1}};
    for (const Case& c : cases) {
        const std::string text = errorText([&] { image.convertFrom(c.header, dib.data(), c.dibSize); });
        EXPECT_NE(text.find("DIB header does not match the image."), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(Bytes(image.data(), image.data() + image.size), before) << c.name;
        EXPECT_FALSE(errorText([&] { image.convertTo(c.header, dib.data(), c.dibSize); }).empty()) << c.name;
    }

    // An image whose pitch is narrower than its rows cannot take a DIB either.
    ImageBuffer narrow(Format::kBGRA);
    narrow.allocate(4, 4, 8);
    EXPECT_FALSE(errorText([&] { narrow.convertFrom(ok, dib.data(), dib.size()); }).empty());
}

TEST(ImageBufferTest, PackYuy2TakesTheChromaOfTheFirstPixelOfEachPair) {
    // Width 4: pixels p0..p3 with Y = 10 + i, U = 20 + i, V = 30 + i.
    Bytes source(4 * 4);
    for (int i = 0; i < 4; ++i) source[i * 4] = 10 + i, source[i * 4 + 1] = 20 + i, source[i * 4 + 2] = 30 + i;
    ImageBuffer image;
    image.packYUY2(source.data(), 4, 1, 16);
    EXPECT_EQ(image.format, Format::kYUY2);
    EXPECT_EQ(Bytes(image.row(0), image.row(0) + 8), (Bytes{10, 20, 11, 30, 12, 22, 13, 32}));

    // Width 3, two rows, a source of exactly 3 pixels a row: the last pair repeats its only luma, and no
    // byte past a row is read (the sanitizer build would see it).
    std::vector<std::uint8_t> exact(3 * 4 * 2);
    for (int i = 0; i < 6; ++i) exact[i * 4] = 50 + i, exact[i * 4 + 1] = 60 + i, exact[i * 4 + 2] = 70 + i;
    ImageBuffer odd;
    odd.packYUY2(exact.data(), 3, 2, 12);
    EXPECT_EQ(Bytes(odd.row(0), odd.row(0) + 8), (Bytes{50, 60, 51, 70, 52, 62, 52, 72}));
    EXPECT_EQ(Bytes(odd.row(1), odd.row(1) + 8), (Bytes{53, 63, 54, 73, 55, 65, 55, 75}));

    EXPECT_FALSE(errorText([&] { odd.packYUY2(exact.data(), 3, 2, 8); }).empty());

    // A frame too large for an image is refused before the image changes: it keeps its format and pixels.
    auto bgra = ImageBuffer::makeShared(Format::kBGRA, 4, 4);
    fill(*bgra, 5);
    const Bytes before(bgra->data(), bgra->data() + bgra->size);
    const std::uint32_t hugeWidth = 0x3FFFFFFF;  // three YUY2 rows of 2 GiB each
    const std::string text = errorText([&] { bgra->packYUY2(exact.data(), hugeWidth, 3, hugeWidth * 4); });
    EXPECT_NE(text.find("image size too large."), std::string::npos) << text;
    EXPECT_EQ(bgra->format, Format::kBGRA);
    EXPECT_EQ(bgra->width, 4u);
    EXPECT_EQ(bgra->pitch, 32u);
    EXPECT_EQ(Bytes(bgra->data(), bgra->data() + bgra->size), before);
}

}  // namespace

TEST(ImageBufferTest, RenderTargetBitmapOfRgbaPixels) {
    auto target = Platform::Draw2d::RenderTarget::create();
    auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 2, 1);
    const std::uint8_t rgba[8] = {255, 0, 0, 255, 0, 0, 255, 128};  // opaque red, blue at half alpha
    std::memcpy(image->data(), rgba, 8);
    // Straight alpha is premultiplied; premultiplied is taken as it is. Memory order B, G, R, A.
    const struct {
        Platform::Draw2d::AlphaMode mode;
        std::vector<std::uint8_t> bgra;
    } cases[] = {{Platform::Draw2d::AlphaMode::Straight, {0, 0, 255, 255, 128, 0, 0, 128}},
                 {Platform::Draw2d::AlphaMode::Premultiplied, {0, 0, 255, 255, 255, 0, 0, 128}}};
    for (const auto& c : cases) {
        const auto bitmap = image->createRenderTargetBitmap(*target, c.mode);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width(), 2u);
        EXPECT_EQ(std::vector<std::uint8_t>(bitmap->pixels(), bitmap->pixels() + 8), c.bgra);
    }
    // Only 8-bit RGBA images, and only non-empty ones.
    auto bgra = Media::ImageBuffer::makeShared(Media::ImageFormat::kBGRA, 2, 1);
    const std::string text =
        errorText([&] { bgra->createRenderTargetBitmap(*target, Platform::Draw2d::AlphaMode::Straight); });
    EXPECT_NE(text.find("target->CreateBitmap"), std::string::npos) << text;
    EXPECT_NE(text.find("Media::ImageBuffer::createRenderTargetBitmap"), std::string::npos) << text;
    Media::ImageBuffer empty(Media::ImageFormat::kRGBA);
    EXPECT_THROW(empty.createRenderTargetBitmap(*target, Platform::Draw2d::AlphaMode::Straight), std::runtime_error);
}
