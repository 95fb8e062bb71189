// JPEG through the TurboJPEG interface of libjpeg-turbo.
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/imaging/Codecs.h"

namespace Platform::Imaging::Detail {

namespace {

constexpr const char* kJpeg = "JPEG";

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

Handle makeHandle(bool compress) {
    Handle handle(compress ? tjInitCompress() : tjInitDecompress());
    if (!handle) fail(ImagingError::Kind::Failed, kJpeg, tjGetErrorStr2(nullptr));
    return handle;
}

struct Header {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
};

// A JPEG stream ends with the EOI marker; a file cut short lacks it.
bool hasEndMarker(const Input& in) {
    for (std::size_t i = in.size; i >= 2; --i) {
        if (in.data[i - 2] == 0xFF && in.data[i - 1] == 0xD9) return true;
        if (in.size - i > 4096) break;  // trailing data after EOI is allowed, but not this much
    }
    return false;
}

ImagingError::Kind failureKind(const Input& in) {
    return hasEndMarker(in) ? ImagingError::Kind::Corrupt : ImagingError::Kind::Truncated;
}

// The size and colour space from the frame header (SOF), which the markers before it lead to.
bool readFrameHeader(const Input& in, Header& h) {
    std::size_t at = 2;  // after SOI
    while (at + 4 <= in.size) {
        if (in.data[at] != 0xFF) return false;
        const std::uint8_t marker = in.data[at + 1];
        if (marker == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return false;  // picture data or the end before any frame
        const std::size_t length = std::size_t(in.data[at + 2]) << 8 | in.data[at + 3];
        if (length < 2 || at + 2 + length > in.size) return false;
        // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 8) return false;
            const std::uint8_t* p = in.data + at + 4;  // precision, height, width, component count
            h.height = p[1] << 8 | p[2];
            h.width = p[3] << 8 | p[4];
            h.subsampling = -1;
            h.colorspace = p[5] == 4 ? TJCS_CMYK : p[5] == 1 ? TJCS_GRAY : TJCS_YCbCr;
            return true;
        }
        at += 2 + length;
    }
    return false;
}

Header readHeader(tjhandle handle, const Input& in) {
    if (in.size > std::numeric_limits<unsigned long>::max())
        fail(ImagingError::Kind::TooLarge, kJpeg, "file too large");
    Header h;
    if (tjDecompressHeader3(handle, in.data, static_cast<unsigned long>(in.size), &h.width, &h.height, &h.subsampling,
                            &h.colorspace) != 0) {
        // Sampling factors outside TurboJPEG's named set (a luma of 3 × 1, say) are valid JPEG, and its
        // decoder reads them; only the header call refuses to name them. Its header was read whole by
        // then, so the frame header gives the size.
        const std::string message = tjGetErrorStr2(handle);
        if (message.find("subsampling") == std::string::npos || !readFrameHeader(in, h))
            fail(failureKind(in), kJpeg, message);
    }
    return h;
}

// Sets the JFIF density of a fresh TurboJPEG stream to 72 × 72 dots per inch.
void setResolution(unsigned char* file, unsigned long size) {
    // SOI, APP0 marker, length, "JFIF\0", version (2 bytes), units, X density, Y density.
    if (size < 20 || file[2] != 0xFF || file[3] != 0xE0 || std::memcmp(file + 6, "JFIF", 5) != 0) return;
    file[13] = 1;
    file[14] = 0, file[15] = 72;
    file[16] = 0, file[17] = 72;
}

}  // namespace

ImageInfo jpegInfo(const Input& in) {
    Handle handle = makeHandle(false);
    const Header h = readHeader(handle.get(), in);
    if (h.width <= 0 || h.height <= 0) fail(failureKind(in), kJpeg, "the image has no pixels");
    checkSize(kJpeg, std::uint32_t(h.width), std::uint32_t(h.height));
    return {ContainerFormat::Jpeg, std::uint32_t(h.width), std::uint32_t(h.height)};
}

bool jpegDecode(const Input& in, const ImageInfo& info, const Output& out) {
    if (out.pitch > std::size_t(std::numeric_limits<int>::max())) {
        fail(ImagingError::Kind::TooLarge, kJpeg, "the row pitch is too large");
    }
    Handle handle = makeHandle(false);
    const Header h = readHeader(handle.get(), in);
    const bool cmyk = h.colorspace == TJCS_CMYK || h.colorspace == TJCS_YCCK;
    // CMYK files are decoded as CMYK and converted here; every other colour space goes straight to RGBA.
    // Each scan of a progressive file is a pass over the whole picture: a small file of thousands of
    // empty scans would hold a loader for minutes, so more than 500 (real files have about ten) are
    // refused.
    const int result =
        tjDecompress2(handle.get(), in.data, static_cast<unsigned long>(in.size), out.pixels, h.width,
                      static_cast<int>(out.pitch), h.height, cmyk ? TJPF_CMYK : TJPF_RGBA, TJFLAG_LIMITSCANS);
    bool whole = true;
    if (result != 0) {
        if (tjGetErrorCode(handle.get()) == TJERR_FATAL) fail(failureKind(in), kJpeg, tjGetErrorStr2(handle.get()));
        // A warning: the picture is whole unless the stream was cut short, in which case the rows it has
        // are decoded and the decoder has filled the rest.
        whole = hasEndMarker(in);
    }
    if (cmyk) {
        // Files of this kind store inverted CMYK (as Adobe writes them): R = C × K / 255 and so on.
        for (std::uint32_t y = 0; y < info.height; ++y) {
            std::uint8_t* p = out.pixels + y * out.pitch;
            for (std::uint32_t x = 0; x < info.width; ++x, p += 4) {
                const unsigned k = p[3];
                const auto r = static_cast<std::uint8_t>((p[0] * k + 127) / 255);
                const auto g = static_cast<std::uint8_t>((p[1] * k + 127) / 255);
                const auto b = static_cast<std::uint8_t>((p[2] * k + 127) / 255);
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
        }
    }
    convertRgbaRows(out, info.width, info.height);
    return whole;
}

std::vector<std::uint8_t> jpegEncode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                     std::size_t pitch, PixelLayout source, float quality) {
    if (pitch > std::size_t(std::numeric_limits<int>::max())) {
        fail(ImagingError::Kind::TooLarge, kJpeg, "the row pitch is too large");
    }
    if (!(quality >= 0.0f && quality <= 1.0f)) {
        fail(ImagingError::Kind::InvalidArgument, kJpeg, "the quality must lie between 0 and 1");
    }
    Handle handle = makeHandle(true);
    const int tjQuality = std::clamp(static_cast<int>(std::lround(quality * 100.0f)), 1, 100);
    const int format = source == PixelLayout::Rgba ? TJPF_RGBX : TJPF_BGRX;
    unsigned char* file = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle.get(), pixels, int(width), int(pitch), int(height), format, &file, &size, TJSAMP_420,
                    tjQuality, 0) != 0) {
        const std::string message = tjGetErrorStr2(handle.get());
        tjFree(file);
        fail(ImagingError::Kind::Failed, kJpeg, message);
    }
    setResolution(file, size);
    std::vector<std::uint8_t> result(file, file + size);
    tjFree(file);
    return result;
}

}  // namespace Platform::Imaging::Detail
