// The PNG writer's files read back by libpng's own row reader, byte for byte, and their image data
// inflated by zlib on its own.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/imaging/ImageCodec.h"

namespace {

using namespace Platform::Imaging;
using Bytes = std::vector<std::uint8_t>;

// What one pass of libpng over a file yields. The error text is filled through a pointer while
// reading, so it also holds messages from a read that failed part way.
struct Read {
    std::uint32_t width = 0, height = 0;
    // Interlace starts at -1 because PNG_INTERLACE_NONE is 0, and a field never filled in would
    // otherwise pass the check.
    int colorType = -1, bitDepth = 0, interlace = -1;
    Bytes rows;  // tightly packed as the file holds them
    std::string error;
};

// One object serves as both libpng's I/O pointer and its error pointer. It owns nothing: the file
// and the string must outlive the read.
struct Source {
    const Bytes* file;
    std::size_t at;
    std::string* error;
};

void readData(png_structp png, png_bytep out, png_size_t size) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // png_error ends in onError's long jump, so the copy below is not reached for a truncated
    // file.
    if (source->at + size > source->file->size()) png_error(png, "read past the end of the file");
    std::memcpy(out, source->file->data() + source->at, size);
    source->at += size;
}

void onError(png_structp png, png_const_charp text) {
    *static_cast<Source*>(png_get_error_ptr(png))->error = text;
    // libpng requires an error handler not to return; this lands at the setjmp in readWithLibpng.
    png_longjmp(png, 1);
}

// Unlike onError this returns and decoding goes on, but the text left behind makes readWithLibpng
// return false at the end.
void onWarning(png_structp png, png_const_charp text) {
    *static_cast<Source*>(png_get_error_ptr(png))->error = std::string("warning: ") + text;
}

// libpng's full reader with no transformations; any warning or error is kept in read.error.
bool readWithLibpng(const Bytes& file, Read& read) {
    Source source{&file, 0, &read.error};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    // setjmp gives 0 on the first pass; a nonzero value means onError jumped back here from one of
    // the calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &end);
        return false;
    }
    png_set_read_fn(png, &source, readData);
    png_read_info(png, info);
    read.width = png_get_image_width(png, info);
    read.height = png_get_image_height(png, info);
    read.colorType = png_get_color_type(png, info);
    read.bitDepth = png_get_bit_depth(png, info);
    read.interlace = png_get_interlace_type(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // The buffer takes its full size before row pointers into it are collected; resizing it later
    // would leave them dangling.
    read.rows.assign(rowBytes * read.height, 0);
    for (std::uint32_t y = 0; y < read.height; ++y) rows.push_back(read.rows.data() + y * rowBytes);
    png_read_image(png, rows.data());
    // Reads on through the chunks after the image data up to IEND, so damage there is reported
    // too.
    png_read_end(png, end);
    png_destroy_read_struct(&png, &info, &end);
    return read.error.empty();
}

// The IDAT chunks' data, joined.
Bytes imageData(const Bytes& file) {
    Bytes data;
    // Starts past the 8-byte signature. Each chunk adds 12 bytes to its data: length, type and
    // CRC, 4 each. IHDR with 13 data bytes at 8 puts the next chunk at 8 + 12 + 13 = 33.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 |
                                     std::uint32_t(file[at + 2]) << 8 | file[at + 3];
        if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0)
            data.insert(data.end(), file.begin() + long(at) + 8, file.begin() + long(at) + 8 + length);
        at += 12 + length;
    }
    return data;
}

// The test casts its loop index to this type, so the order must match patternNames.
enum class Pattern { Noise, Flat, Bands };

// Pixels of the source layout at a pitch wider than the row; Flat has long runs down and across the
// image (whole rows that repeat the row above), Bands vertical stripes with a few changing pixels.
Bytes makePixels(std::uint32_t width, std::uint32_t height, std::size_t pitch, Pattern pattern, PixelLayout layout,
                 std::mt19937& random) {
    // Bytes between the end of a row and the pitch stay 0xEE, so an encoder that stepped by width
    // * 4 would show up in images of more than one row.
    Bytes pixels(pitch * height, 0xEE);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.data() + y * pitch + x * 4;
            std::uint32_t value = 0;
            switch (pattern) {
                case Pattern::Noise:
                    // Alpha is random too, so in the premultiplied layout colour may exceed alpha.
                    value = random();
                    break;
                case Pattern::Flat:
                    // Rows 7 to 13, 28 to 34 and so on change colour right of the first third;
                    // images under 8 rows high have no such band.
                    value = (y / 7 % 3 == 1 && x > width / 3) ? 0xFF102030u : 0xFF405060u;
                    if (random() % 997 == 0) value = random();
                    break;
                case Pattern::Bands:
                    // Stripes are 5 pixels wide, alternating half-transparent and opaque. The
                    // small addition raises the three colour bytes by one without a carry into
                    // alpha.
                    value = (x / 5 % 2 ? 0xFFC08040u : 0x80402010u) + (random() % 50 == 0 ? 0x010101u : 0u);
                    break;
            }
            std::memcpy(p, &value, 4);
            if (layout == PixelLayout::Pbgra && pattern != Pattern::Noise) {
                // Premultiplied colour at or below alpha, as rendered frames hold it.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * p[3] / 255);
            }
        }
    return pixels;
}

// The bytes the file's rows should hold: straight RGBA, or RGB for the opaque layout.
Bytes expectedRows(const Bytes& pixels, std::uint32_t width, std::uint32_t height, std::size_t pitch,
                   PixelLayout layout) {
    Bytes rows;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = pixels.data() + y * pitch + x * 4;
            const unsigned a = p[3];
            // Undoes premultiplication, rounding to nearest: colour 32 at alpha 128 gives (32 *
            // 255 + 64) / 128 = 64. Zero alpha gives 0 instead of dividing by zero, and the clamp
            // catches colour above alpha.
            const auto straight = [a](unsigned c) {
                return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
            };
            switch (layout) {
                case PixelLayout::Rgba:
                    // Copied unchanged, so colour under zero alpha must survive in this layout.
                    rows.insert(rows.end(), p, p + 4);
                    break;
                case PixelLayout::Pbgra:
                    rows.insert(rows.end(), {straight(p[2]), straight(p[1]), straight(p[0]), p[3]});
                    break;
                case PixelLayout::Bgrx:
                    rows.insert(rows.end(), {p[2], p[1], p[0]});
                    break;
            }
        }
    return rows;
}

TEST(PngEncodeTest, LibpngReadsBackEveryPixelAtEverySizeAndLayout) {
    struct Size {
        std::uint32_t width, height;
    };
    const Size sizes[] = {{1, 1}, {1, 6}, {5, 1}, {2, 2}, {7, 3}, {65, 9}, {333, 41}, {1001, 90}};
    const PixelLayout layouts[] = {PixelLayout::Rgba, PixelLayout::Pbgra, PixelLayout::Bgrx};
    const char* layoutNames[] = {"RGBA", "premultiplied BGRA", "BGRX"};
    const char* patternNames[] = {"noise", "flat", "bands"};
    // The fixed seed makes runs repeatable. One generator feeds all cases in turn, so adding or
    // reordering sizes changes the pixels of later ones.
    std::mt19937 random(61);
    for (const Size& size : sizes)
        for (int l = 0; l < 3; ++l)
            for (int p = 0; p < 3; ++p) {
                const PixelLayout layout = layouts[l];
                const std::string what = std::to_string(size.width) + " x " + std::to_string(size.height) + " " +
                                         layoutNames[l] + " " + patternNames[p];
                const std::size_t pitch = size.width * 4 + 12;
                const Bytes pixels =
                    makePixels(size.width, size.height, pitch, static_cast<Pattern>(p), layout, random);
                const Bytes file = encodePng(pixels.data(), size.width, size.height, pitch, layout);

                Read read;
                ASSERT_TRUE(readWithLibpng(file, read)) << what << ": " << read.error;
                EXPECT_EQ(read.width, size.width) << what;
                EXPECT_EQ(read.height, size.height) << what;
                EXPECT_EQ(read.bitDepth, 8) << what;
                EXPECT_EQ(read.interlace, PNG_INTERLACE_NONE) << what;
                // Alpha whenever the source has it, even when every pixel is opaque.
                EXPECT_EQ(read.colorType, layout == PixelLayout::Bgrx ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA)
                    << what;
                const Bytes want = expectedRows(pixels, size.width, size.height, pitch, layout);
                // Fatal on a difference, because std::mismatch below walks read.rows for the
                // length of want.
                ASSERT_EQ(read.rows.size(), want.size()) << what;
                const auto differ = std::mismatch(want.begin(), want.end(), read.rows.begin());
                EXPECT_TRUE(differ.first == want.end())
                    << what << ": first difference at byte " << (differ.first - want.begin()) << ", "
                    << int(*differ.first) << " wanted, " << int(*differ.second) << " read";

                // The image data on its own is one zlib stream of exactly the filtered rows, checksum right.
                const Bytes data = imageData(file);
                // Each row carries one filter byte ahead of its pixels: 7 x 3 is (21 + 1) * 3 = 66
                // bytes as RGB, 87 with alpha.
                const std::size_t filtered =
                    (std::size_t(size.width) * (layout == PixelLayout::Bgrx ? 3 : 4) + 1) * size.height;
                // The spare byte lets a stream that is too long show itself, as a wrong size or a
                // failed uncompress.
                Bytes inflated(filtered + 1);
                uLongf inflatedSize = inflated.size();
                EXPECT_EQ(uncompress(inflated.data(), &inflatedSize, data.data(), data.size()), Z_OK) << what;
                EXPECT_EQ(inflatedSize, filtered) << what;
            }
}

}  // namespace
