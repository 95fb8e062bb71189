// PNG through libpng: reading by its simplified interface, which reports errors as text instead of jumping
// out of our frames; writing by the full interface, whose compression settings the simplified one does not
// offer, with the jump kept inside one function of plain locals.
#include <png.h>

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
#include "platform/imaging/RunDeflate.h"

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
                // Rendered frames are mostly opaque, where straight equals premultiplied: four pixels whose
                // alphas are all 255 only swap blue and red, in one vector of four words.
                using Pixels = std::uint32_t __attribute__((vector_size(16)));
                for (; x + 4 <= width; x += 4, s += 16, d += 16) {
                    Pixels four;
                    std::memcpy(&four, s, 16);
                    const Pixels alphas = four >> 24;
                    if ((alphas[0] & alphas[1] & alphas[2] & alphas[3]) == 255) {
                        four = (four & 0xFF00FF00u) | ((four >> 16) & 0xFFu) | ((four & 0xFFu) << 16);
                        std::memcpy(d, &four, 16);
                    } else {
                        for (int i = 0; i < 16; i += 4) straight(s + i, d + i);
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

// The row of the Up filter: each byte less the byte above it (bytes wrap), sixteen at a time.
void upFilter(const std::uint8_t* row, const std::uint8_t* above, std::uint8_t* out, std::size_t size) {
    using Lanes = std::uint8_t __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        Lanes a, b;
        std::memcpy(&a, row + i, 16);
        std::memcpy(&b, above + i, 16);
        a -= b;
        std::memcpy(out + i, &a, 16);
    }
    for (; i < size; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
}

// The file's image data: each row converted, filtered and compressed. Exported frames are large and
// written by the thousand, so the settings favour speed: the Up filter on every row after the first (one
// subtraction from the row above, no per-row trial of the five filters) and a compressor that only
// finds runs of one byte. On rendered frames flat areas and unmoved edges repeat down the frame, so the
// filtered rows are mostly zeros; the files are about the size zlib's fastest run-length setting gives,
// in a quarter of its time. The pixels are the same at any setting.
std::vector<std::uint8_t> imageData(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                    std::size_t pitch, PixelLayout source) {
    // Straight RGBA for the alpha layouts, RGB for the opaque one.
    const std::size_t rowBytes = std::size_t(width) * (source != PixelLayout::Bgrx ? 4 : 3);
    std::vector<std::uint8_t> rows(rowBytes * 2), filtered(rowBytes + 1);
    std::uint8_t* above = rows.data();
    std::uint8_t* row = rows.data() + rowBytes;
    std::vector<std::uint8_t> data;
    // A frame rarely compresses to less than a sixteenth; one reservation saves most regrowth copies.
    data.reserve(rowBytes * height / 16 + 1024);
    RunDeflate deflate(data);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* sourceRow = pixels + std::size_t(y) * pitch;
        if (y > 0 && std::memcmp(sourceRow, sourceRow - pitch, std::size_t(width) * 4) == 0) {
            // The pixels of the row above (the background of most frames): the filtered row is all
            // zeros, and the row above stays the one to subtract.
            constexpr std::uint8_t kUp = 2;
            deflate.add(&kUp, 1);
            deflate.addRun(0, rowBytes);
            continue;
        }
        convertRow(sourceRow, row, width, source);
        if (y == 0) {
            filtered[0] = 0;  // None: the first row has no row above
            std::memcpy(filtered.data() + 1, row, rowBytes);
        } else {
            filtered[0] = 2;  // Up
            upFilter(row, above, filtered.data() + 1, rowBytes);
        }
        deflate.add(filtered.data(), filtered.size());
        std::swap(row, above);
    }
    deflate.finish();
    return data;
}

// The state one encode shares with libpng's callbacks. Only trivially destructible members: an error
// leaves writeFile by longjmp.
struct Writer {
    std::vector<std::uint8_t>* file = nullptr;
    const std::uint8_t* data = nullptr;  // the compressed image data
    std::size_t dataSize = 0;
    std::uint32_t width = 0, height = 0;
    bool alpha = true;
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

// Writes the whole file around the compressed image data; false with the message on an error. libpng
// writes the header chunks and frames each chunk with its length and checksum; the image data goes in as
// ready IDAT chunks and the file ends with IEND by the same chunk writer.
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
    png_set_IHDR(png, info, writer.width, writer.height, 8,
                 writer.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);  // 72 dpi
    png_write_info(png, info);
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    static constexpr png_byte kIdat[5] = "IDAT", kIend[5] = "IEND";
    for (std::size_t at = 0; at < writer.dataSize; at += kChunk)
        png_write_chunk(png, kIdat, writer.data + at, std::min(kChunk, writer.dataSize - at));
    png_write_chunk(png, kIend, nullptr, 0);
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
    std::vector<std::uint8_t> data;
    try {
        data = imageData(pixels, width, height, pitch, source);
    } catch (const std::bad_alloc&) {
        fail(ImagingError::Kind::Failed, kPng, "out of memory");
    }
    std::vector<std::uint8_t> file;
    file.reserve(data.size() + 1024);
    Writer writer;
    writer.file = &file;
    writer.data = data.data();
    writer.dataSize = data.size();
    writer.width = width;
    writer.height = height;
    writer.alpha = source != PixelLayout::Bgrx;
    if (!writeFile(writer)) fail(ImagingError::Kind::Failed, kPng, writer.message);
    return file;
}

}  // namespace Platform::Imaging::Detail
