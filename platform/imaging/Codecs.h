#pragma once
// Internal to platform/imaging: the per-format decoders and encoders behind ImageCodec.h, and the pixel
// helpers they share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/ImageCodec.h"

namespace Platform::Imaging::Detail {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
};

struct Output {
    PixelLayout layout;
    std::uint8_t* pixels;
    std::size_t pitch;
};

[[noreturn]] void fail(ImagingError::Kind kind, const char* format, const std::string& reason);

// Throws TooLarge or Corrupt for sizes the layer does not accept.
void checkSize(const char* format, std::uint64_t width, std::uint64_t height);

// Stores one straight-alpha pixel in the output layout.
inline void storePixel(std::uint8_t* dst, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
                       PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Rgba:
            dst[0] = r, dst[1] = g, dst[2] = b, dst[3] = a;
            break;
        case PixelLayout::Pbgra:
            dst[0] = static_cast<std::uint8_t>((b * a + 127) / 255);
            dst[1] = static_cast<std::uint8_t>((g * a + 127) / 255);
            dst[2] = static_cast<std::uint8_t>((r * a + 127) / 255);
            dst[3] = a;
            break;
        case PixelLayout::Bgrx:
            dst[0] = b, dst[1] = g, dst[2] = r, dst[3] = 255;
            break;
    }
}

// Converts rows held as straight RGBA in place into the output layout.
void convertRgbaRows(const Output& out, std::uint32_t width, std::uint32_t height);

ImageInfo pngInfo(const Input& in);
void pngDecode(const Input& in, const ImageInfo& info, const Output& out);
std::vector<std::uint8_t> pngEncode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                    std::size_t pitch, PixelLayout source);

ImageInfo jpegInfo(const Input& in);
// False when the stream ends early and the pixels hold only the part it has.
bool jpegDecode(const Input& in, const ImageInfo& info, const Output& out);
std::vector<std::uint8_t> jpegEncode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                     std::size_t pitch, PixelLayout source, float quality);

ImageInfo gifInfo(const Input& in);
void gifDecode(const Input& in, const ImageInfo& info, const Output& out);

ImageInfo bmpInfo(const Input& in);
void bmpDecode(const Input& in, const ImageInfo& info, const Output& out);

}  // namespace Platform::Imaging::Detail
