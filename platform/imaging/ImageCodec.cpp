/*
 * Recognises image data by its leading bytes and hands it to the decoder for that format, or
 * checks raw pixels and hands them to an encoder. Decoding goes through readInfo first, so the
 * caller's buffer is measured against the real image size before a decoder writes to it. The
 * decoders then parse the data again from the start, as no state is kept between calls. The
 * helpers in Detail give the formats common size limits, error texts and pixel conversion.
 */
#include "platform/imaging/ImageCodec.h"

#include <cstring>

#include "platform/imaging/Codecs.h"

namespace Platform::Imaging {

namespace Detail {

void fail(ImagingError::Kind kind, const char* format, const std::string& reason) {
    throw ImagingError(kind, std::string(format) + ": " + reason);
}

void checkSize(const char* format, std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) fail(ImagingError::Kind::Corrupt, format, "the image has no pixels");
    // The edges are tested first, so the product cannot overflow. 16384 x 16384 is exactly 2^28
    // pixels and passes; 16385 x 16384 does not.
    if (width > kMaxDimension || height > kMaxDimension || width * height > kMaxPixels) {
        fail(ImagingError::Kind::TooLarge, format,
             "the image is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    }
}

void convertRgbaRows(const Output& out, std::uint32_t width, std::uint32_t height) {
    if (out.layout == PixelLayout::Rgba) return;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* p = out.pixels + y * out.pitch;
        // Converting in place works because storePixel takes the four channels by value, so they
        // are read before any byte is overwritten.
        for (std::uint32_t x = 0; x < width; ++x, p += 4) storePixel(p, p[0], p[1], p[2], p[3], out.layout);
    }
}

}  // namespace Detail

// Each comparison is guarded by the size, so short data simply fails to match. Null data gives
// Unknown whatever the size, which keeps it away from the decoders.
ContainerFormat detectFormat(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data) return ContainerFormat::Unknown;
    if (size >= 8 && std::memcmp(data, png, 8) == 0) return ContainerFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ContainerFormat::Jpeg;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return ContainerFormat::Gif;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ContainerFormat::Bmp;
    return ContainerFormat::Unknown;
}

const char* formatName(ContainerFormat format) {
    switch (format) {
        case ContainerFormat::Png:
            return "PNG";
        case ContainerFormat::Jpeg:
            return "JPEG";
        case ContainerFormat::Gif:
            return "GIF";
        case ContainerFormat::Bmp:
            return "BMP";
        case ContainerFormat::Unknown:
            break;
    }
    return "unknown";
}

ImageInfo readInfo(const std::uint8_t* data, std::size_t size) {
    const Detail::Input in{data, size};
    switch (detectFormat(data, size)) {
        case ContainerFormat::Png:
            return Detail::pngInfo(in);
        case ContainerFormat::Jpeg:
            return Detail::jpegInfo(in);
        case ContainerFormat::Gif:
            return Detail::gifInfo(in);
        case ContainerFormat::Bmp:
            return Detail::bmpInfo(in);
        case ContainerFormat::Unknown:
            break;
    }
    // Reached for Unknown alone, as the other cases return. Null data with a nonzero size gets the
    // second text.
    throw ImagingError(ImagingError::Kind::UnknownFormat,
                       size == 0 ? "the file is empty" : "not a PNG, JPEG, GIF or BMP image");
}

// If a decoder throws, pixels may already be changed: the GIF decoder, for one, clears the canvas
// before it reads the first line.
ImageInfo decode(const std::uint8_t* data, std::size_t size, PixelLayout layout, std::uint8_t* pixels,
                 std::size_t pitch, std::size_t bufferSize) {
    ImageInfo info = readInfo(data, size);
    // Dividing avoids the overflow that pitch * height could cause; with a width of at least 1,
    // the pitch test before it rules out a zero divisor. A buffer of 4000 bytes at pitch 400 holds
    // 10 rows, so a height of 11 is refused.
    if (!pixels || pitch < std::size_t(info.width) * 4 || bufferSize / pitch < info.height) {
        throw ImagingError(ImagingError::Kind::InvalidArgument, "the pixel buffer is too small for the image");
    }
    const Detail::Input in{data, size};
    const Detail::Output out{layout, pixels, pitch};
    switch (info.format) {
        case ContainerFormat::Png:
            Detail::pngDecode(in, info, out);
            break;
        case ContainerFormat::Jpeg:
            // A JPEG cut short is reported through the result instead of an exception.
            info.partial = !Detail::jpegDecode(in, info, out);
            break;
        case ContainerFormat::Gif:
            Detail::gifDecode(in, info, out);
            break;
        case ContainerFormat::Bmp:
            Detail::bmpDecode(in, info, out);
            break;
        case ContainerFormat::Unknown:
            break;
    }
    return info;
}

namespace {
// Zero sizes are caught here as InvalidArgument, since checkSize would call them Corrupt, which
// suits files rather than arguments. The size of the buffer is not passed, so the caller must make
// sure that it holds height rows of pitch bytes.
void checkEncodeArguments(const char* format, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                          std::size_t pitch) {
    if (!pixels || width == 0 || height == 0 || pitch < std::size_t(width) * 4) {
        Detail::fail(ImagingError::Kind::InvalidArgument, format, "no pixels to write");
    }
    Detail::checkSize(format, width, height);
}
}  // namespace

std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                    std::size_t pitch, PixelLayout source) {
    checkEncodeArguments("PNG", pixels, width, height, pitch);
    return Detail::pngEncode(pixels, width, height, pitch, source);
}

// The range of quality and the upper limit of pitch are checked in jpegEncode.
std::vector<std::uint8_t> encodeJpeg(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                     std::size_t pitch, PixelLayout source, float quality) {
    checkEncodeArguments("JPEG", pixels, width, height, pitch);
    return Detail::jpegEncode(pixels, width, height, pitch, source, quality);
}

}  // namespace Platform::Imaging
