// PNG through libpng: reading by its simplified interface, which reports errors as text instead of jumping
// out of our frames; writing by the full interface, whose compression settings the simplified one does not
// offer, with the jump kept inside one function of plain locals.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "platform/imaging/Codecs.h"

namespace Platform::Imaging::Detail {

namespace {

constexpr const char* kPng = "PNG";

ImagingError::Kind kindOf(const char* message) {
    const std::string text = message;
    if (text.find("end of data") != std::string::npos || text.find("Not enough image data") != std::string::npos ||
        text.find("truncated") != std::string::npos) {
        return ImagingError::Kind::Truncated;
    }
    return ImagingError::Kind::Corrupt;
}

// Owns a png_image between begin and finish.
struct Image {
    png_image image{};
    Image() { image.version = PNG_IMAGE_VERSION; }
    ~Image() { png_image_free(&image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void begin(const Input& in) {
        if (!png_image_begin_read_from_memory(&image, in.data, in.size))
            fail(kindOf(image.message), kPng, image.message);
    }
};

// Premultiplied to straight: (c * 255 + a / 2) / a, capped at 255, looked up instead of divided.
const std::array<std::array<std::uint8_t, 256>, 256>& straightTable() {
    static const auto table = [] {
        auto t = std::make_unique<std::array<std::array<std::uint8_t, 256>, 256>>();
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c)
                (*t)[a][c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
        return t;
    }();
    return *table;
}

void convertRow(const std::uint8_t* s, std::uint8_t* d, std::uint32_t width, PixelLayout source) {
    switch (source) {
        case PixelLayout::Rgba:
            std::memcpy(d, s, std::size_t(width) * 4);
            break;
        case PixelLayout::Pbgra: {
            const auto& table = straightTable();
            const auto straight = [&table](const std::uint8_t* p, std::uint8_t* q) {
                const auto& to = table[p[3]];
                q[0] = to[p[2]], q[1] = to[p[1]], q[2] = to[p[0]], q[3] = p[3];
            };
            std::uint32_t x = 0;
            if constexpr (std::endian::native == std::endian::little) {
                // Rendered frames are mostly opaque, where straight equals premultiplied: two pixels whose
                // alphas are both 255 only swap blue and red, in one 64-bit word.
                constexpr std::uint64_t kAlphas = 0xFF000000FF000000u, kKept = 0xFF00FF00FF00FF00u,
                                        kLowest = 0x000000FF000000FFu;
                for (; x + 2 <= width; x += 2, s += 8, d += 8) {
                    std::uint64_t pair;
                    std::memcpy(&pair, s, 8);
                    if ((pair & kAlphas) == kAlphas) {
                        pair = (pair & kKept) | ((pair >> 16) & kLowest) | ((pair & kLowest) << 16);
                        std::memcpy(d, &pair, 8);
                    } else {
                        straight(s, d);
                        straight(s + 4, d + 4);
                    }
                }
            }
            for (; x < width; ++x, s += 4, d += 4) straight(s, d);
            break;
        }
        case PixelLayout::Bgrx:
            for (std::uint32_t x = 0; x < width; ++x, s += 4, d += 3) d[0] = s[2], d[1] = s[1], d[2] = s[0];
            break;
    }
}

// The state one encode shares with libpng's callbacks. Only trivially destructible members: an error
// leaves writeFile by longjmp.
struct Writer {
    std::vector<std::uint8_t>* file = nullptr;
    const std::uint8_t* pixels = nullptr;
    std::size_t pitch = 0;
    std::uint32_t width = 0, height = 0;
    PixelLayout source = PixelLayout::Rgba;
    std::uint8_t* row = nullptr;
    bool outOfMemory = false;
    char message[128] = "the encoder failed";
};

void onError(png_structp png, png_const_charp text) {
    auto* writer = static_cast<Writer*>(png_get_error_ptr(png));
    std::snprintf(writer->message, sizeof writer->message, "%s", text ? text : "the encoder failed");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
    try {
        writer->file->insert(writer->file->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        writer->outOfMemory = true;
    }
    if (writer->outOfMemory) png_error(png, "out of memory");
}

void onFlush(png_structp) {}

// Writes the whole file; false with the message on an error. Exported frames are large and written by
// the thousand, so the settings favour speed: the Up filter on every row (one subtraction from the row
// above, no per-row trial of the five filters) and zlib's fastest level with run-length matching, which
// on rendered pictures costs a fraction of the default while the file stays a few tenths larger. On
// rendered frames Up encodes a little faster than Sub and its files are a little smaller, since flat
// areas and unmoved edges repeat down the frame. The pixels are the same at any setting.
bool writeFile(Writer& writer) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &writer, onWrite, onFlush);
    const bool alpha = writer.source != PixelLayout::Bgrx;
    png_set_IHDR(png, info, writer.width, writer.height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);  // 72 dpi
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < writer.height; ++y) {
        convertRow(writer.pixels + std::size_t(y) * writer.pitch, writer.row, writer.width, writer.source);
        png_write_row(png, writer.row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

ImageInfo pngInfo(const Input& in) {
    Image image;
    image.begin(in);
    checkSize(kPng, image.image.width, image.image.height);
    return {ContainerFormat::Png, image.image.width, image.image.height};
}

void pngDecode(const Input& in, const ImageInfo& info, const Output& out) {
    if (out.pitch > std::size_t(std::numeric_limits<png_int_32>::max())) {
        fail(ImagingError::Kind::TooLarge, kPng, "the row pitch is too large");
    }
    Image image;
    image.begin(in);
    image.image.format = PNG_FORMAT_RGBA;
    // 16-bit files without colour-space chunks hold sRGB values like 8-bit ones, not linear light.
    image.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    if (!png_image_finish_read(&image.image, nullptr, out.pixels, static_cast<png_int_32>(out.pitch), nullptr)) {
        fail(kindOf(image.image.message), kPng, image.image.message);
    }
    convertRgbaRows(out, info.width, info.height);
}

std::vector<std::uint8_t> pngEncode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                    std::size_t pitch, PixelLayout source) {
    // Straight RGBA for the alpha layouts, RGB for the opaque one, one row at a time.
    const bool alpha = source != PixelLayout::Bgrx;
    const std::size_t channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> row(std::size_t(width) * channels);
    std::vector<std::uint8_t> file;
    // A frame rarely compresses to less than a tenth; one reservation saves most regrowth copies.
    file.reserve(row.size() * height / 8 + 1024);
    Writer writer;
    writer.file = &file;
    writer.pixels = pixels;
    writer.pitch = pitch;
    writer.width = width;
    writer.height = height;
    writer.source = source;
    writer.row = row.data();
    if (!writeFile(writer)) fail(ImagingError::Kind::Failed, kPng, writer.message);
    return file;
}

}  // namespace Platform::Imaging::Detail
