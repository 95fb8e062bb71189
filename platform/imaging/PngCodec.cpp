// PNG through libpng's simplified interface, which reports errors as text instead of jumping out of our
// frames.
#include <png.h>

#include <array>
#include <cstring>
#include <limits>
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

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBigEndian(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Inserts a pHYs chunk of 72 dpi (2835 pixels per metre) after the IHDR chunk.
void insertResolution(std::vector<std::uint8_t>& file) {
    constexpr std::size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, type, data, CRC
    if (file.size() < kAfterHeader || std::memcmp(file.data() + 12, "IHDR", 4) != 0) return;
    std::uint8_t chunk[4 + 4 + 9 + 4];
    putBigEndian(chunk, 9);
    std::memcpy(chunk + 4, "pHYs", 4);
    putBigEndian(chunk + 8, 2835);
    putBigEndian(chunk + 12, 2835);
    chunk[16] = 1;  // unit: metre
    putBigEndian(chunk + 17, crc32(chunk + 4, 4 + 9));
    file.insert(file.begin() + kAfterHeader, chunk, chunk + sizeof chunk);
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
    // Straight RGBA for the alpha layouts, RGB for the opaque one, tightly packed.
    const bool alpha = source != PixelLayout::Bgrx;
    const std::size_t channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> rows(std::size_t(width) * channels * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* s = pixels + y * pitch;
        std::uint8_t* d = rows.data() + std::size_t(y) * width * channels;
        for (std::uint32_t x = 0; x < width; ++x, s += 4, d += channels) {
            switch (source) {
                case PixelLayout::Rgba:
                    std::memcpy(d, s, 4);
                    break;
                case PixelLayout::Pbgra: {
                    const unsigned a = s[3];
                    auto straight = [a](unsigned c) -> std::uint8_t {
                        return a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
                    };
                    d[0] = straight(s[2]), d[1] = straight(s[1]), d[2] = straight(s[0]), d[3] = s[3];
                    break;
                }
                case PixelLayout::Bgrx:
                    d[0] = s[2], d[1] = s[1], d[2] = s[0];
                    break;
            }
        }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const auto stride = static_cast<png_int_32>(width * channels);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), stride, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        fail(ImagingError::Kind::Failed, kPng, message);
    }
    std::vector<std::uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, rows.data(), stride, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        fail(ImagingError::Kind::Failed, kPng, message);
    }
    png_image_free(&image);
    file.resize(size);
    insertResolution(file);
    return file;
}

}  // namespace Platform::Imaging::Detail
