/*
 * Checks that PNG, JPEG, GIF and BMP images decode to the expected pixels, that PNG and JPEG
 * encoding reads back, and that broken input fails with ImagingError. The BMP and GIF files are
 * assembled byte by byte from small specs, because the tests have to control row order, padding,
 * palettes and compression codes exactly. Most tests then pass through one helper, which reads the
 * header, sizes a buffer from it, decodes and strips the row padding, so that results compare as
 * plain lists of pixels with the top row first. The failure tests use the same path and look at
 * the kind and text of the error. The tests share only constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/imaging/ImageCodec.h"

namespace {

using namespace Platform::Imaging;
using Bytes = std::vector<std::uint8_t>;
using Kind = ImagingError::Kind;

// Four bytes in memory order, without padding: the PNG round trip copies these structs straight
// into an image buffer, so the order of the members matters. After decoding to Pbgra the same
// fields hold blue, green, red and alpha, so r is then the blue byte.
struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Lets a failed comparison print the colour. The casts to int are needed because a std::uint8_t
// would be written as a character.
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

// Decodes into tightly packed straight RGBA (pitch rounded up to 32 like the program's images).
std::vector<Rgba> decodeRgba(const Bytes& file, ImageInfo* info = nullptr, PixelLayout layout = PixelLayout::Rgba) {
    // The size comes from the file's own header, so an image that is too large must already be
    // refused here; otherwise the buffer below would be allocated for it.
    const ImageInfo i = readInfo(file.data(), file.size());
    // A width of 3 needs 12 bytes a row and gets a pitch of 32; a width of 9 needs 36 and gets 64.
    const std::size_t pitch = (i.width * 4 + 31) / 32 * 32;
    // Filled with a value other than zero, so that a pixel the decoder fails to write shows up as
    // 205 in each channel instead of passing for clear or black.
    Bytes buffer(pitch * i.height, 0xCD);
    decode(file.data(), file.size(), layout, buffer.data(), pitch, buffer.size());
    std::vector<Rgba> pixels;
    for (std::uint32_t y = 0; y < i.height; ++y)
        for (std::uint32_t x = 0; x < i.width; ++x) {
            // Takes the four bytes as they lie, whatever the layout, and leaves out the padding at
            // the end of the row.
            const std::uint8_t* p = buffer.data() + y * pitch + x * 4;
            pixels.push_back({p[0], p[1], p[2], p[3]});
        }
    // Reached only when decoding succeeded; if either call above throws, the caller's info keeps
    // its old value.
    if (info) *info = i;
    return pixels;
}

// Catches errors from reading the header as well as from decoding the pixels, since both happen in
// decodeRgba. An exception of another type is not caught and fails the test by itself.
Kind errorKind(const Bytes& file, std::string* message = nullptr) {
    try {
        decodeRgba(file);
    } catch (const ImagingError& e) {
        if (message) *message = e.what();
        return e.kind();
    }
    // Records the failure without stopping the test. The value returned afterwards only gives the
    // caller something to compare.
    ADD_FAILURE() << "decoding did not fail";
    return Kind::Failed;
}

// Looks for the bytes anywhere in the file, without regard to chunk borders, so the part has to be
// long enough not to turn up by chance.
bool contains(const Bytes& file, const Bytes& part) {
    return std::search(file.begin(), file.end(), part.begin(), part.end()) != file.end();
}

// Both write the low byte first, as BMP and GIF store their numbers: 2835 is 0x0B13, so put32
// appends 13 0B 00 00.
void put16(Bytes& b, std::uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
void put32(Bytes& b, std::uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }

// A BMP file: file header, a 40-byte or larger info header, optional colour table and pixel rows as given.
struct BmpSpec {
    // The test cases fill this struct by position, so a member moved or inserted in the middle
    // would change what they mean. A negative height marks rows stored from the top down.
    std::int32_t width = 0, height = 0;
    std::uint16_t bitCount = 0;
    // 0 is uncompressed, 1 RLE8, 2 RLE4 and 3 bit fields; 4 announces an embedded JPEG and is used
    // for a file that must be refused.
    std::uint32_t compression = 0;
    std::vector<std::array<std::uint8_t, 4>> palette = {};  // B, G, R, 0
    // Rows in file order, already padded to four bytes or already run-length coded; makeBmp copies
    // them unchanged.
    Bytes pixels = {};
    std::uint32_t headerSize = 40;
    // In the order red, green, blue, alpha.
    std::array<std::uint32_t, 4> masks{};  // for headers of 56 bytes or more
};

// Nothing is checked against anything else, so a spec can also describe a file that is wrong on
// purpose, such as a size of 100000 × 100000 with 16 bytes of pixels.
Bytes makeBmp(const BmpSpec& s) {
    Bytes info;
    put32(info, s.headerSize);
    put32(info, std::uint32_t(s.width));
    // The conversion keeps the bits of a negative height: -2 is written as 0xFFFFFFFE, which reads
    // back as -2 in a signed field.
    put32(info, std::uint32_t(s.height));
    put16(info, 1);
    put16(info, s.bitCount);
    put32(info, s.compression);
    put32(info, std::uint32_t(s.pixels.size()));
    put32(info, 2835), put32(info, 2835);
    put32(info, std::uint32_t(s.palette.size()));
    put32(info, 0);
    // The fields so far fill exactly 40 bytes, so the masks land at bytes 40 to 55 of the info
    // header, where the larger headers keep them.
    if (s.headerSize >= 56)
        for (std::uint32_t m : s.masks) put32(info, m);
    // Pads the rest of a larger header with zeros: with 124 bytes and the masks written, 68 are
    // added. A 40-byte header is already complete and stays as it is.
    info.resize(s.headerSize, 0);
    Bytes file = {'B', 'M'};
    // Where the pixels start: 14 bytes of file header, the info header and four bytes a colour. A
    // 40-byte header with four colours gives 14 + 40 + 16 = 70.
    const std::uint32_t offset = 14 + s.headerSize + std::uint32_t(s.palette.size()) * 4;
    put32(file, offset + std::uint32_t(s.pixels.size()));
    put32(file, 0);
    put32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    for (const auto& c : s.palette) file.insert(file.end(), c.begin(), c.end());
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    return file;
}

// A GIF with one image. The LZW stream sends a clear code before every index, so that the code width never
// grows: a valid stream without a compressor.
struct GifSpec {
    std::uint16_t screenWidth = 0, screenHeight = 0;
    // makeGif always announces a table of four, so with fewer entries the bytes after the table
    // would be read as colours.
    std::vector<Rgba> colors = {};  // 4 entries (2-bit table)
    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices = {};  // in stream order (pass order when interlaced)
    // Index of the transparent colour; a negative value leaves out the extension that would name
    // one.
    int transparent = -1;
    bool interlace = false;
};

// Writes the screen, the colour table, the optional transparency, one image and the trailer, in
// the order the format asks for. The number of indices is not compared with width times height.
Bytes makeGif(const GifSpec& s) {
    Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
    put16(f, s.screenWidth), put16(f, s.screenHeight);
    f.push_back(0x80 | 0x01);  // global table of 4 colours
    f.push_back(0), f.push_back(0);
    for (const Rgba& c : s.colors) f.push_back(c.r), f.push_back(c.g), f.push_back(c.b);
    // The graphic control extension has to come before the image it applies to. Its flags byte of
    // 0x01 says that the transparent index, written after the two delay bytes, is valid.
    if (s.transparent >= 0) {
        for (std::uint8_t b : {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00}) f.push_back(b);
        f.push_back(std::uint8_t(s.transparent));
        f.push_back(0);
    }
    f.push_back(0x2C);
    put16(f, s.left), put16(f, s.top), put16(f, s.width), put16(f, s.height);
    f.push_back(s.interlace ? 0x40 : 0);
    f.push_back(2);  // minimum code size: codes of 3 bits, clear 4, end 5
    std::vector<int> codes;
    // For the indices 0 and 1 the codes are 4, 0, 4, 1 and then the end code 5.
    for (std::uint8_t i : s.indices) codes.push_back(4), codes.push_back(i);
    codes.push_back(5);
    Bytes data;
    std::uint32_t acc = 0;
    int bits = 0;
    for (int c : codes) {
        // Codes are packed from the lowest bit up. The codes 4, 0, 4, 1, 5 take 15 bits and give
        // the bytes 04 53. Fewer than 8 bits are left after each round, so the accumulator holds
        // at most 10 and cannot overflow.
        acc |= std::uint32_t(c) << bits;
        bits += 3;
        while (bits >= 8) data.push_back(acc & 0xFF), acc >>= 8, bits -= 8;
    }
    // The last bits, here the end code or part of it, go out in a byte filled up with zeros;
    // without this the stream could lack its end code.
    if (bits) data.push_back(acc & 0xFF);
    // The length of a data block is a single byte, so longer streams are split into blocks of at
    // most 255 bytes, and the empty block written after the loop ends the image.
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - i);
        f.push_back(std::uint8_t(n));
        f.insert(f.end(), data.begin() + i, data.begin() + i + n);
    }
    f.push_back(0);
    f.push_back(0x3B);
    return f;
}

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255}, kClear{0, 0, 0, 0};

TEST(ImageCodecTest, DetectsContainersBySignature) {
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0};
    EXPECT_EQ(detectFormat(png.data(), png.size()), ContainerFormat::Png);
    // Seven of the eight signature bytes are not enough, although the buffer itself holds more:
    // the length passed in is what counts.
    EXPECT_EQ(detectFormat(png.data(), 7), ContainerFormat::Unknown);
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
    EXPECT_EQ(detectFormat(jpeg.data(), jpeg.size()), ContainerFormat::Jpeg);
    // The older of the two GIF signatures; makeGif writes the newer one, so both are covered.
    const Bytes gif = {'G', 'I', 'F', '8', '7', 'a'};
    EXPECT_EQ(detectFormat(gif.data(), gif.size()), ContainerFormat::Gif);
    const Bytes bmp = {'B', 'M'};
    EXPECT_EQ(detectFormat(bmp.data(), bmp.size()), ContainerFormat::Bmp);
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(detectFormat(text.data(), text.size()), ContainerFormat::Unknown);
}

TEST(ImageCodecTest, PngRoundTripsEverySourceLayout) {
    // 3 × 2 with an uneven pitch: opaque, half and fully transparent pixels.
    const std::size_t pitch = 16;
    // A row uses 12 of its 16 bytes. The other four keep 0xEE, so an encoder that ignored the
    // pitch would carry them into the pixels of the second row.
    Bytes rgba(pitch * 2, 0xEE);
    // The third pixel is fully transparent but still blue: straight pixels must keep their colour
    // even where alpha is 0.
    const Rgba source[6] = {kRed, {0, 255, 0, 128}, {0, 0, 255, 0}, kWhite, {10, 20, 30, 40}, kBlack};
    for (int i = 0; i < 6; ++i) std::memcpy(rgba.data() + (i / 3) * pitch + (i % 3) * 4, &source[i], 4);

    ImageInfo info;
    const Bytes file = encodePng(rgba.data(), 3, 2, pitch, PixelLayout::Rgba);
    const auto decoded = decodeRgba(file, &info);
    EXPECT_EQ(info.format, ContainerFormat::Png);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(decoded[i], source[i]) << "pixel " << i;
    // 72 dpi: pHYs with 2835 pixels a metre in both directions.
    EXPECT_TRUE(contains(file, {'p', 'H', 'Y', 's', 0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}));

    // Premultiplied BGRA is written straight and read back premultiplied.
    Bytes pbgra(pitch * 2, 0);
    // Written straight, green becomes (64 * 255 + 64) / 128 = 128. Premultiplied again on
    // decoding, 128 * 128 / 255 is about 64.25, which gives back 64.
    const std::uint8_t half[4] = {0, 64, 0, 128};  // green 0.5 at alpha 0.5, premultiplied
    std::memcpy(pbgra.data(), half, 4);
    const auto straight = decodeRgba(encodePng(pbgra.data(), 3, 2, pitch, PixelLayout::Pbgra));
    EXPECT_EQ(straight[0], (Rgba{0, 128, 0, 128}));
    // A pixel with alpha 0 has no colour to recover, so it must come out as zeros and not cause a
    // division by zero.
    EXPECT_EQ(straight[1], kClear);
    const auto premultiplied =
        decodeRgba(encodePng(pbgra.data(), 3, 2, pitch, PixelLayout::Pbgra), nullptr, PixelLayout::Pbgra);
    EXPECT_EQ(premultiplied[0], (Rgba{0, 64, 0, 128}));  // B, G, R, A

    // BGRX becomes an opaque RGB file.
    Bytes bgrx(pitch * 2, 0);
    // Blue, green, red and an unused byte. That byte is 0, so an encoder that took it for alpha
    // would give a transparent pixel instead of the opaque one expected below.
    const std::uint8_t blueish[4] = {200, 100, 50, 0};
    std::memcpy(bgrx.data(), blueish, 4);
    const auto opaque = decodeRgba(encodePng(bgrx.data(), 3, 2, pitch, PixelLayout::Bgrx));
    EXPECT_EQ(opaque[0], (Rgba{50, 100, 200, 255}));
    EXPECT_EQ(opaque[5], kBlack);
}

// Premultiplied rows mixing opaque pairs, a lone opaque pixel beside a translucent one, clear pixels and
// an odd width: each pixel is written straight, (c * 255 + a / 2) / a capped at 255, whatever its
// neighbours are.
TEST(ImageCodecTest, PngWritesEveryPremultipliedPixelStraight) {
    // The 21 pixels match the 21 entries of the alpha table one for one; a change to either size
    // needs a change to the table.
    const std::uint32_t width = 7, height = 3;
    const std::size_t pitch = width * 4 + 4;
    const std::uint8_t alphas[] = {255, 255, 255, 128, 0,   255, 1,   255, 200, 255, 255,
                                   255, 255, 255, 64,  255, 255, 255, 0,   0,   255};
    Bytes pbgra(pitch * height, 0xEE);
    std::vector<Rgba> want;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        const std::uint8_t a = alphas[i];
        // Blue, green and red differ and stay at or below alpha, with one above it to show the cap.
        const std::uint8_t b = static_cast<std::uint8_t>(a * (i % 3 + 1) / 4), g = static_cast<std::uint8_t>(a / 2),
                           r = static_cast<std::uint8_t>(i == 8 ? 255 : a - a / 5);
        std::uint8_t* p = pbgra.data() + (i / width) * pitch + (i % width) * 4;
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
        // The same sum in plain form, to compare the encoder with. Pixel 3 has alpha 128 and blue
        // 32, which gives (8160 + 64) / 128 = 64. Pixel 8 has red 255 over alpha 200, which would
        // give 325 and is capped at 255.
        const auto straight = [a](unsigned c) {
            return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
        };
        // The buffer above is blue first, while the expected pixel is red first.
        want.push_back({straight(r), straight(g), straight(b), a});
    }
    const auto got = decodeRgba(encodePng(pbgra.data(), width, height, pitch, PixelLayout::Pbgra));
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "pixel " << i;
}

TEST(ImageCodecTest, JpegRoundTripIsCloseAndHonoursQuality) {
    const std::uint32_t w = 32, h = 16;
    const std::size_t pitch = w * 4;
    // A smooth ramp in blue and green with constant red, because sharp edges would make the loss
    // of JPEG too large for a tight limit. The fourth byte is 0, yet decoding has to give alpha
    // 255.
    Bytes bgrx(pitch * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = bgrx.data() + y * pitch + x * 4;
            p[0] = std::uint8_t(x * 8), p[1] = std::uint8_t(y * 16), p[2] = 128, p[3] = 0;
        }
    const Bytes good = encodeJpeg(bgrx.data(), w, h, pitch, PixelLayout::Bgrx, 0.95f);
    const Bytes poor = encodeJpeg(bgrx.data(), w, h, pitch, PixelLayout::Bgrx, 0.10f);
    EXPECT_LT(poor.size(), good.size());
    // JFIF density: units 1 (dots per inch), 72 × 72.
    ASSERT_GT(good.size(), 18u);
    // The units byte follows the start marker (2 bytes), the APP0 marker and length (4), the JFIF
    // name with its zero (5) and the version (2). The densities are two bytes each, high byte
    // first, so 15 and 17 are their low bytes.
    EXPECT_EQ(good[13], 1);
    EXPECT_EQ(good[15], 72);
    EXPECT_EQ(good[17], 72);

    ImageInfo info;
    const auto decoded = decodeRgba(good, &info);
    EXPECT_EQ(info.format, ContainerFormat::Jpeg);
    int worst = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const Rgba c = decoded[y * w + x];
            const std::uint8_t* p = bgrx.data() + y * pitch + x * 4;
            worst = std::max({worst, std::abs(c.r - p[2]), std::abs(c.g - p[1]), std::abs(c.b - p[0])});
            EXPECT_EQ(c.a, 255);
        }
    EXPECT_LE(worst, 12);

    // Quality is a fraction, and a value above 1 is refused rather than clamped.
    EXPECT_THROW(encodeJpeg(bgrx.data(), w, h, pitch, PixelLayout::Bgrx, 1.5f), ImagingError);
}

// A valid JPEG whose luma is sampled 3 × 1 against its chroma, which no standard subsampling names:
// 24 × 8 pixels of (8x + 40, 8x + 20, 8x), written by another encoder (TurboJPEG writes only the named
// subsamplings).
const Bytes kJpegLuma3x1 = {
    0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03, 0x03, 0x03, 0x03, 0x04, 0x03,
    0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0A, 0x07, 0x07, 0x06, 0x08, 0x0C, 0x0A, 0x0C, 0x0C, 0x0B,
    0x0A, 0x0B, 0x0B, 0x0D, 0x0E, 0x12, 0x10, 0x0D, 0x0E, 0x11, 0x0E, 0x0B, 0x0B, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14,
    0x15, 0x15, 0x15, 0x0C, 0x0F, 0x17, 0x18, 0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xFF, 0xDB, 0x00, 0x43, 0x01,
    0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x09, 0x05, 0x05, 0x09, 0x14, 0x0D, 0x0B, 0x0D, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x18, 0x03, 0x01, 0x31,
    0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xFF, 0xC4, 0x00, 0x17, 0x10, 0x00, 0x03, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x43, 0x81, 0xFF, 0xC4, 0x00,
    0x14, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06,
    0xFF, 0xC4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0x1A, 0x2D,
    0xA5, 0x82, 0xAD, 0x6D, 0x2C, 0x15, 0x6B, 0x69, 0x60, 0x70, 0x81, 0xFF, 0xD9,
};

TEST(ImageCodecTest, JpegWithUnnamedSamplingFactorsDecodes) {
    ImageInfo info;
    const auto pixels = decodeRgba(kJpegLuma3x1, &info);
    EXPECT_EQ(info.format, ContainerFormat::Jpeg);
    ASSERT_EQ(info.width, 24u);
    ASSERT_EQ(info.height, 8u);
    int worst = 0;
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 24; ++x) {
            const Rgba c = pixels[y * 24 + x];
            // The ramp ends at x = 23 with (224, 204, 184), so no channel reaches 255 and clipping
            // cannot hide an error.
            const int v = int(x) * 8;
            worst = std::max({worst, std::abs(c.r - (v + 40)), std::abs(c.g - (v + 20)), std::abs(c.b - v)});
            EXPECT_EQ(c.a, 255);
        }
    EXPECT_LE(worst, 16);
    // Cut inside its headers, it is still refused as cut short.
    EXPECT_EQ(errorKind(Bytes(kJpegLuma3x1.begin(), kJpegLuma3x1.begin() + 150)), Kind::Truncated);
}

// A progressive grey JPEG of 8 × 8 pixels, each row the ramp 40, 60, ..., 180, in six scans; the last
// one (an AC refinement) starts at byte 270 with a header of 10 bytes, and one byte of its data
// precedes the end marker.
const Bytes kProgressiveJpeg = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
    0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09, 0x09, 0x08,
    0x0A, 0x0C, 0x14, 0x0D, 0x0C, 0x0B, 0x0B, 0x0C, 0x19, 0x12, 0x13, 0x0F, 0x14, 0x1D, 0x1A, 0x1F, 0x1E, 0x1D, 0x1A,
    0x1C, 0x1C, 0x20, 0x24, 0x2E, 0x27, 0x20, 0x22, 0x2C, 0x23, 0x1C, 0x1C, 0x28, 0x37, 0x29, 0x2C, 0x30, 0x31, 0x34,
    0x34, 0x34, 0x1F, 0x27, 0x39, 0x3D, 0x38, 0x32, 0x3C, 0x2E, 0x33, 0x34, 0x32, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00,
    0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00,
    0x01, 0x37, 0xFF, 0xC4, 0x00, 0x15, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x05, 0x02, 0x81, 0xFF, 0xC4,
    0x00, 0x15, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x01, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x06, 0x3F, 0x02, 0x8F, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00,
    0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x21, 0x1F, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x10, 0x7F,
    0xFF, 0xC4, 0x00, 0x15, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xC1, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x10, 0x9B, 0xFF, 0xD9,
};

TEST(ImageCodecTest, ProgressiveJpegDecodesUpTo500Scans) {
    const auto pixels = decodeRgba(kProgressiveJpeg);
    ASSERT_EQ(pixels.size(), 64u);
    for (std::size_t i = 0; i < 64; ++i) {
        // Compared within 8 because the file is lossy; red and green must still be equal, since a
        // grey image has only one component.
        const int v = int(i % 8) * 20 + 40;
        EXPECT_NEAR(pixels[i].r, v, 8) << i;
        EXPECT_EQ(pixels[i].g, pixels[i].r) << i;
        EXPECT_EQ(pixels[i].a, 255) << i;
    }
    // The same file with its last scan header repeated: each scan is a pass over the whole picture, so a
    // small file of thousands of them would take minutes to decode at a large size. 500 scans are read,
    // more are refused.
    const auto repeated = [](int scans) {
        // Everything except the two bytes of the end marker: byte 280 is the single data byte of
        // the last scan.
        Bytes file(kProgressiveJpeg.begin(), kProgressiveJpeg.begin() + 281);
        // Starts at 6 because the file already has six scans. For 500 scans 494 headers are added,
        // each without data of its own, which makes a file of only 5223 bytes.
        for (int i = 6; i < scans; ++i)
            file.insert(file.end(), kProgressiveJpeg.begin() + 270, kProgressiveJpeg.begin() + 280);
        file.push_back(0xFF), file.push_back(0xD9);
        return file;
    };
    // The limit itself is still accepted; the next check shows that one scan more is not.
    EXPECT_NO_THROW(decodeRgba(repeated(500)));
    std::string message;
    EXPECT_EQ(errorKind(repeated(501), &message), Kind::Corrupt) << message;
    EXPECT_NE(message.find("JPEG: "), std::string::npos) << message;
    EXPECT_NE(message.find("500 scans"), std::string::npos) << message;
}

TEST(ImageCodecTest, GifFirstImageIsPlacedOnTheScreenWithTransparency) {
    GifSpec spec{.screenWidth = 3, .screenHeight = 3, .colors = {kRed, kGreen, kBlue, kWhite}};
    spec.left = 1, spec.top = 1, spec.width = 2, spec.height = 2;
    // The 2 × 2 image sits in the lower right corner of the screen. Its last index is the
    // transparent one, so that pixel must come out clear and not white, just like the screen
    // around the image.
    spec.indices = {0, 1, 2, 3};
    spec.transparent = 3;
    ImageInfo info;
    const auto pixels = decodeRgba(makeGif(spec), &info);
    EXPECT_EQ(info.format, ContainerFormat::Gif);
    ASSERT_EQ(pixels.size(), 9u);
    const std::vector<Rgba> expected = {kClear, kClear, kClear, kClear, kRed, kGreen, kClear, kBlue, kClear};
    EXPECT_EQ(pixels, expected);

    // Interlaced rows arrive in pass order: 0, 4, 2, 6, 1, 3, 5, 7 for eight rows (here rows 0..4).
    GifSpec inter{.screenWidth = 1, .screenHeight = 5, .colors = {kRed, kGreen, kBlue, kWhite}};
    inter.width = 1, inter.height = 5, inter.interlace = true;
    // With five rows the passes take row 0, then 4, then 2, then 1 and 3. White, the fourth index,
    // therefore belongs in row 1, and green, the second, in row 4.
    inter.indices = {0, 1, 2, 3, 0};  // rows 0, 4, 2, 1, 3
    const auto rows = decodeRgba(makeGif(inter));
    const std::vector<Rgba> byRow = {kRed, kWhite, kBlue, kRed, kGreen};
    EXPECT_EQ(rows, byRow);
}

TEST(ImageCodecTest, BmpVariantsDecodeTopRowFirst) {
    struct Case {
        const char* name;
        BmpSpec spec;
        std::vector<Rgba> expected;  // top row first
    };
    // Blue comes first in each entry, so these are red, green, blue and white, at indices 0 to 3.
    const std::vector<std::array<std::uint8_t, 4>> palette = {
        {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
    // Rows are stored bottom first unless the height is negative, so the expected colours start
    // with the second row of the data. In the RLE8 runs, 2 1 puts two green pixels in the bottom
    // row, 0 0 ends the line, 1 3 and 1 2 put white and blue in the top row, and 0 1 ends the
    // bitmap.
    const std::vector<Case> cases = {
        {"24-bit bottom-up, rows padded to 4 bytes",
         {2, 2, 24, 0, {}, {255, 0, 0, 0, 0, 255, 0, 0, /* bottom */ 0, 255, 0, 255, 255, 255, 0, 0}},
         {kGreen, kWhite, kBlue, kRed}},
        {"24-bit top-down (negative height)",
         {2, -2, 24, 0, {}, {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0}},
         {kBlue, kRed, kGreen, kWhite}},
        {"32-bit without masks ignores the fourth byte",
         {2, 2, 32, 0, {}, {0, 0, 255, 0, 0, 255, 0, 7, 255, 0, 0, 0, 0, 0, 0, 0}},
         {kBlue, kBlack, kRed, kGreen}},
        {"32-bit bit fields with alpha (version 5 header)",
         {2,
          2,
          32,
          3,
          {},
          {0, 0, 255, 128, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255},
          124,
          {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
         {{0, 0, 255, 255}, kWhite, {255, 0, 0, 128}, kClear}},
        {"16-bit 5-5-5",
         {2, 2, 16, 0, {}, {0x00, 0x7C, 0x1F, 0x00, 0xE0, 0x03, 0xFF, 0x7F}},
         {kGreen, kWhite, kRed, kBlue}},
        {"8-bit palette", {2, 2, 8, 0, palette, {0, 1, 0, 0, 2, 3, 0, 0}}, {kBlue, kWhite, kRed, kGreen}},
        {"4-bit palette", {2, 2, 4, 0, palette, {0x01, 0, 0, 0, 0x23, 0, 0, 0}}, {kBlue, kWhite, kRed, kGreen}},
        {"1-bit palette",
         {2, 2, 1, 0, {{0, 0, 0, 0}, {255, 255, 255, 0}}, {0x80, 0, 0, 0, 0x40, 0, 0, 0}},
         {kBlack, kWhite, kWhite, kBlack}},
        {"RLE8 runs, end of line, end of bitmap",
         {2, 2, 8, 1, palette, {2, 1, 0, 0, 1, 3, 1, 2, 0, 1}},
         {kWhite, kBlue, kGreen, kGreen}},
        {"RLE8 literal group padded to 16 bits",
         {3, 1, 8, 1, palette, {0, 3, 0, 1, 2, 0, 0, 1}},
         {kRed, kGreen, kBlue}},
        {"RLE8 delta leaves skipped pixels at index 0",
         {3, 1, 8, 1, palette, {0, 2, 2, 0, 1, 3, 0, 1}},
         {kRed, kRed, kWhite}},
        {"RLE4 run", {2, 2, 4, 2, palette, {2, 0x12, 0, 0, 2, 0x30, 0, 1}}, {kWhite, kRed, kGreen, kBlue}},
    };
    for (const Case& c : cases) {
        ImageInfo info;
        const auto pixels = decodeRgba(makeBmp(c.spec), &info);
        EXPECT_EQ(info.format, ContainerFormat::Bmp) << c.name;
        EXPECT_EQ(info.width, std::uint32_t(c.spec.width)) << c.name;
        // A negative height only tells the row order; the size reported is positive.
        EXPECT_EQ(info.height, std::uint32_t(std::abs(c.spec.height))) << c.name;
        EXPECT_EQ(pixels, c.expected) << c.name;
    }
}

// Bitmaps with the 12-byte core header: 16-bit width, height, planes and bit count, colour table entries
// of three bytes.
TEST(ImageCodecTest, CoreHeaderBmpsDecodeAtTheirFullSize) {
    const auto coreBmp = [](std::uint16_t width, std::uint16_t height, std::uint16_t bitCount, const Bytes& palette,
                            const Bytes& pixels) {
        // There is no colour count in this header, so the table's size has to follow from the bit
        // count. With 16 entries of three bytes the pixels start at 14 + 12 + 48 = 74.
        const std::uint32_t offset = 14 + 12 + std::uint32_t(palette.size());
        Bytes file = {'B', 'M'};
        put32(file, offset + std::uint32_t(pixels.size()));
        put32(file, 0);
        put32(file, offset);
        put32(file, 12);
        put16(file, width), put16(file, height), put16(file, 1), put16(file, bitCount);
        file.insert(file.end(), palette.begin(), palette.end());
        file.insert(file.end(), pixels.begin(), pixels.end());
        return file;
    };
    // Red, green, blue, white, then black up to the 16 entries a 4-bit table holds.
    Bytes fullCorePalette = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    // The decoder can only assume a full table, so it must be present even though four colours are
    // used.
    fullCorePalette.resize(16 * 3, 0);
    struct Case {
        const char* name;
        Bytes file;
        std::uint32_t width, height;
        std::vector<Rgba> expected;  // top row first
    };
    // Width and height differ in both files, so swapping them would be noticed. In the 4-bit file
    // a row of three pixels takes two bytes, padded to four: 0x32 0x10 is white, blue, green and
    // an unused half byte.
    const std::vector<Case> cases = {
        {"24-bit, 2 x 3 bottom-up",
         coreBmp(2, 3, 24, {}, {0, 255, 0, 255, 255, 255, 0, 0, /* middle */ 0, 0, 0, 0, 0, 255, 0, 0, /* top */ 255,
                                0, 0,   0, 0,   255, 0,   0}),
         2,
         3,
         {kBlue, kRed, kBlack, kRed, kGreen, kWhite}},
        {"4-bit palette of three-byte entries, 3 x 2",
         coreBmp(3, 2, 4, fullCorePalette, {0x32, 0x10, 0, 0, /* top */ 0x01, 0x20, 0, 0}),
         3,
         2,
         {kRed, kGreen, kBlue, kWhite, kBlue, kGreen}},
    };
    for (const Case& c : cases) {
        ImageInfo info;
        const auto pixels = decodeRgba(c.file, &info);
        EXPECT_EQ(info.format, ContainerFormat::Bmp) << c.name;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
        EXPECT_EQ(pixels, c.expected) << c.name;
    }
}

TEST(ImageCodecTest, BrokenFilesGiveClearErrors) {
    std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    const Bytes png = encodePng(rgba.data(), 4, 4, 16, PixelLayout::Rgba);
    Bytes badCrc = png;
    // The signature takes 8 bytes, the chunk's length and type 8 more and its data 13, so the CRC
    // starts at byte 29.
    badCrc[29] ^= 0xFF;  // inside the IHDR CRC
    const Bytes jpeg = encodeJpeg(rgba.data(), 4, 4, 16, PixelLayout::Bgrx, 0.9f);
    // Its image data is one block of two bytes, so cutting the last four bytes of the file leaves
    // the block's length with nothing after it.
    const Bytes gif = makeGif({.screenWidth = 2,
                               .screenHeight = 1,
                               .colors = {kRed, kGreen, kBlue, kWhite},
                               .width = 2,
                               .height = 1,
                               .indices = {0, 1}});
    const Bytes bmp = makeBmp({2, 2, 24, 0, {}, Bytes(16, 0)});
    // Four bytes a pixel would make this 40 GB, so the refusal has to come from the header alone.
    Bytes hugeBmp = makeBmp({100000, 100000, 24, 0, {}, Bytes(16, 0)});
    Bytes oddBits = makeBmp({2, 2, 7, 0, {}, Bytes(16, 0)});
    Bytes jpegInBmp = makeBmp({2, 2, 24, 4, {}, Bytes(16, 0)});

    struct Case {
        const char* name;
        Bytes file;
        Kind kind;
        const char* text;
    };
    // The text checked is only a part of the message: the name of the container for damaged data,
    // or the value that is not supported, so that the user can tell what is wrong with the file.
    const std::vector<Case> cases = {
        {"empty", {}, Kind::UnknownFormat, "empty"},
        {"not an image", {'p', 'l', 'a', 'i', 'n'}, Kind::UnknownFormat, "not a PNG"},
        {"PNG cut inside the pixels", Bytes(png.begin(), png.begin() + png.size() - 20), Kind::Truncated, "PNG: "},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8), Kind::Truncated, "PNG: "},
        {"PNG header CRC broken", badCrc, Kind::Corrupt, "PNG: "},
        {"JPEG cut in half", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), Kind::Truncated, "JPEG: "},
        {"JPEG marker only", Bytes(jpeg.begin(), jpeg.begin() + 4), Kind::Truncated, "JPEG: "},
        {"GIF cut after the screen", Bytes(gif.begin(), gif.begin() + 13), Kind::Truncated, "GIF: "},
        {"GIF cut inside the image", Bytes(gif.begin(), gif.end() - 4), Kind::Truncated, "GIF: "},
        {"BMP cut inside the pixels", Bytes(bmp.begin(), bmp.end() - 3), Kind::Truncated, "BMP: "},
        {"BMP cut inside the header", Bytes(bmp.begin(), bmp.begin() + 20), Kind::Truncated, "BMP: "},
        {"BMP of 100000 × 100000", hugeBmp, Kind::TooLarge, "too large"},
        {"BMP of 7 bits a pixel", oddBits, Kind::Unsupported, "bit count 7"},
        {"BMP with embedded JPEG", jpegInBmp, Kind::Unsupported, "compression 4"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(errorKind(c.file, &message), c.kind) << c.name << ": " << message;
        EXPECT_NE(message.find(c.text), std::string::npos) << c.name << ": " << message;
    }

    // A buffer that cannot hold the image is refused before anything is written.
    Bytes small(8);
    EXPECT_THROW(decode(png.data(), png.size(), PixelLayout::Rgba, small.data(), 16, small.size()), ImagingError);
}

// Damaged files decode or fail with ImagingError, never anything worse (the sanitizer build catches reads
// outside the data).
TEST(ImageCodecTest, DamagedFilesNeverReadOutsideTheData) {
    std::vector<std::uint8_t> rgba(8 * 8 * 4);
    // 37 is odd, so the 256 bytes take each value from 0 to 255 once. The encoders get varied data
    // and alphas of all sizes instead of one flat colour.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint8_t(i * 37);
    const std::vector<std::array<std::uint8_t, 4>> palette = {
        {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {9, 9, 9, 0}};
    const std::vector<Bytes> files = {
        encodePng(rgba.data(), 8, 8, 32, PixelLayout::Rgba),
        encodeJpeg(rgba.data(), 8, 8, 32, PixelLayout::Bgrx, 0.8f),
        makeGif({.screenWidth = 4,
                 .screenHeight = 2,
                 .colors = {kRed, kGreen, kBlue, kWhite},
                 .width = 4,
                 .height = 2,
                 .indices = {0, 1, 2, 3, 3, 2, 1, 0}}),
        makeBmp({4, 2, 8, 1, palette, {4, 1, 0, 0, 0, 4, 1, 2, 3, 0, 0, 1}}),
        makeBmp({4, 2, 4, 0, palette, {0x01, 0x23, 0, 0, 0x32, 0x10, 0, 0}}),
        kJpegLuma3x1,
        kProgressiveJpeg,
    };
    // A fixed seed makes the same damage in each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int decoded = 0, refused = 0;
    for (const Bytes& original : files) {
        for (int round = 0; round < 300; ++round) {
            Bytes file = original;
            const int edits = 1 + int(next() % 4);
            // The new value comes from the top bits of the generator, which vary better than the
            // low ones in a generator of this kind. An edit may hit the same byte twice or write
            // the value already there, so some files stay intact and decode.
            for (int e = 0; e < edits; ++e) file[next() % file.size()] = std::uint8_t(next() >> 24);
            // About one file in three is also cut. The new length is below the old one and may be
            // 0, so empty input is covered too.
            if (next() % 3 == 0) file.resize(next() % file.size());
            try {
                // Headers damaged into huge sizes are read, but not given a buffer of that size.
                const ImageInfo info = readInfo(file.data(), file.size());
                // The product is taken in 64 bits, since two damaged 32-bit sizes could wrap to a
                // small number. Files above 65536 pixels count as decoded once their header has
                // been read.
                if (std::uint64_t(info.width) * info.height <= (1u << 16)) decodeRgba(file);
                ++decoded;
            } catch (const ImagingError&) {
                ++refused;
            }
        }
    }
    // Each round raises exactly one counter, as a throw skips the first. An exception of another
    // type would leave the loop and fail the test before this line.
    EXPECT_EQ(decoded + refused, 300 * int(files.size()));
    // Guards the test itself: if nothing was refused, the damage would not be reaching the
    // decoders.
    EXPECT_GT(refused, 0);
}

}  // namespace
