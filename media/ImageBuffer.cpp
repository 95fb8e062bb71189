#include "media/ImageBuffer.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "system/Exception.h"
#include "system/Log.h"

namespace Media {

namespace {

struct DibForm {
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t bytesPerPixel;  // in the DIB
};

// The DIB form of each image format that has one.
bool dibForm(std::uint32_t format, DibForm& form) {
    switch (format) {
        case ImageFormat::kHalfFloat:
            form = {64, makeFourCC('H', 'F', '6', '4'), 8};
            return true;
        case ImageFormat::kUNorm16:
            form = {64, makeFourCC('P', 'A', '6', '4'), 8};
            return true;
        case ImageFormat::kYC48:
            form = {48, makeFourCC('Y', 'C', '4', '8'), 6};
            return true;
        case ImageFormat::kBGRA:
            form = {32, kBiRgb, 4};
            return true;
        case ImageFormat::kBGRX:
        case ImageFormat::kBGR24Dib:
            form = {24, kBiRgb, 3};
            return true;
        case ImageFormat::kYUY2:
            form = {16, makeFourCC('Y', 'U', 'Y', '2'), 2};
            return true;
        default:
            return false;
    }
}

// The bit count that converts to and from each image format.
bool bitCountFits(std::uint16_t bitCount, std::uint32_t format) {
    switch (bitCount) {
        case 16:
            return format == ImageFormat::kYUY2;
        case 24:
            return format == ImageFormat::kBGRX || format == ImageFormat::kBGR24Dib;
        case 32:
            return format == ImageFormat::kBGRA;
        case 48:
            return format == ImageFormat::kYC48;
        case 64:
            return format == ImageFormat::kHalfFloat || format == ImageFormat::kUNorm16;
        default:
            return false;
    }
}

[[noreturn]] void formatNotSupported(const char* place, std::uint32_t format) {
    throw System::Exception::fromMessageFormat(place, "image format not supported.", L"dxgi format = %d", format);
}

// Bytes of one image row that a conversion touches.
std::size_t imageRowBytes(std::uint32_t format, std::uint32_t width) {
    if (format == ImageFormat::kYUY2) return (std::size_t(width) + 1) / 2 * 4;
    return std::size_t(ImageBuffer::bytesPerPixel(format)) * width;
}

// A DIB handed in from outside must describe exactly this image and lie within its buffer; otherwise the
// conversion would read or write past one of them.
void checkDibMatches(const char* place, const BitmapInfoHeader& header, std::size_t dibSize, const ImageBuffer& image) {
    const std::size_t stride = ImageBuffer::getDibStride(header);
    const bool sizeMatches = header.biWidth >= 0 && header.biHeight >= 0 &&
                             std::uint32_t(header.biWidth) == image.width &&
                             std::uint32_t(header.biHeight) == image.height;
    const bool imageHoldsRows = image.pitch >= imageRowBytes(image.format, image.width) &&
                                std::uint64_t(image.pitch) * image.height <= image.pixels.size() &&
                                (header.biBitCount != 16 || image.pitch >= stride);
    const bool dibHoldsRows = stride * std::uint64_t(image.height) <= dibSize;
    if (!sizeMatches || !imageHoldsRows || !dibHoldsRows) {
        throw System::Exception::fromMessageFormat(
            place, "DIB header does not match the image.",
            L"DIB %d x %d, %d bits, %u bytes; image %u x %u, pitch %u, dxgi format = %d", header.biWidth,
            header.biHeight, header.biBitCount, dibSize, image.width, image.height, image.pitch, image.format);
    }
}

// Repacking of one row. Every frame that goes to or comes from a plug-in or a codec passes through one of
// these, so where the CPU has SSSE3 whole groups of eight pixels (four for 64 to 48 bits) go through
// 16-byte byte shuffles; the pixels after the last whole group, and every pixel on other CPUs, are done
// one by one. Both give the same bytes. No group reads or writes a byte outside its own pixels, so the
// last row of a buffer that ends with its pixels is safe.
#if defined(__x86_64__) || defined(__i386__)
#define MOBRIX_SHUFFLES 1
#define MOBRIX_SHUFFLE_TARGET __attribute__((target("ssse3")))

bool hasShuffles() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

MOBRIX_SHUFFLE_TARGET inline __m128i load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

MOBRIX_SHUFFLE_TARGET inline void store16(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

MOBRIX_SHUFFLE_TARGET inline void store8(std::uint8_t* p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// Each function returns the number of pixels it did, a multiple of its group.

// B, G, R into B, G, R, 0: pixels 0-3 from bytes 0-11, pixels 4-7 from bytes 12-23 (bytes 4-15 of a load
// at byte 8, which stays inside the group).
MOBRIX_SHUFFLE_TARGET std::uint32_t bgrToBgrxGroups(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count) {
    const __m128i low = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i high = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    std::uint32_t x = 0;
    for (; x + 8 <= count; x += 8, s += 24, d += 32) {
        store16(d, _mm_shuffle_epi8(load16(s), low));
        store16(d + 16, _mm_shuffle_epi8(load16(s + 8), high));
    }
    return x;
}

// 32 bytes into 24: the kept bytes of the first 16 and the first 4 kept bytes of the next 16 in one
// store, the other 8 in a second. `perGroup` pixels a group of 32 bytes.
MOBRIX_SHUFFLE_TARGET std::uint32_t narrowGroups(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count,
                                                 std::uint32_t perGroup, __m128i first, __m128i joined, __m128i rest) {
    std::uint32_t x = 0;
    for (; x + perGroup <= count; x += perGroup, s += 32, d += 24) {
        const __m128i a = load16(s), b = load16(s + 16);
        store16(d, _mm_or_si128(_mm_shuffle_epi8(a, first), _mm_shuffle_epi8(b, joined)));
        store8(d + 16, _mm_shuffle_epi8(b, rest));
    }
    return x;
}

// B, G, R, X into B, G, R.
MOBRIX_SHUFFLE_TARGET std::uint32_t bgrxToBgrGroups(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count) {
    return narrowGroups(s, d, count, 8, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1),
                        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4),
                        _mm_setr_epi8(5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1));
}

// Three 16-bit values into four, the fourth 0: two pixels a store, from loads at bytes 0, 12, 24 and 32
// (the last two pixels are bytes 4-15 of the load at 32).
MOBRIX_SHUFFLE_TARGET std::uint32_t widen48Groups(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count) {
    const __m128i pair = _mm_setr_epi8(0, 1, 2, 3, 4, 5, -1, -1, 6, 7, 8, 9, 10, 11, -1, -1);
    const __m128i lastPair = _mm_setr_epi8(4, 5, 6, 7, 8, 9, -1, -1, 10, 11, 12, 13, 14, 15, -1, -1);
    std::uint32_t x = 0;
    for (; x + 8 <= count; x += 8, s += 48, d += 64) {
        store16(d, _mm_shuffle_epi8(load16(s), pair));
        store16(d + 16, _mm_shuffle_epi8(load16(s + 12), pair));
        store16(d + 32, _mm_shuffle_epi8(load16(s + 24), pair));
        store16(d + 48, _mm_shuffle_epi8(load16(s + 32), lastPair));
    }
    return x;
}

// Four 16-bit values into three.
MOBRIX_SHUFFLE_TARGET std::uint32_t narrow64Groups(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count) {
    return narrowGroups(s, d, count, 4, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1),
                        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 3),
                        _mm_setr_epi8(4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1));
}

// Y, U, V, X pixels into Y0, U0, Y1, V0 pairs.
MOBRIX_SHUFFLE_TARGET std::uint32_t packPairGroups(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count) {
    const __m128i low = _mm_setr_epi8(0, 1, 4, 2, 8, 9, 12, 10, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i high = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 2, 8, 9, 12, 10);
    std::uint32_t x = 0;
    for (; x + 8 <= count; x += 8, s += 32, d += 16) {
        store16(d, _mm_or_si128(_mm_shuffle_epi8(load16(s), low), _mm_shuffle_epi8(load16(s + 16), high)));
    }
    return x;
}
#endif

// Runs the vector groups where the CPU has them; the pixels they left, one by one.
template <typename Groups, typename Pixel>
void repackRow(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count, std::uint32_t sourceBytes,
               std::uint32_t targetBytes, [[maybe_unused]] Groups groups, Pixel pixel) {
    std::uint32_t x = 0;
#ifdef MOBRIX_SHUFFLES
    if (hasShuffles()) x = groups(s, d, count);
#endif
    for (s += std::size_t(x) * sourceBytes, d += std::size_t(x) * targetBytes; x < count;
         ++x, s += sourceBytes, d += targetBytes)
        pixel(s, d);
}

#ifdef MOBRIX_SHUFFLES
#define MOBRIX_GROUPS(f) f
#else
#define MOBRIX_GROUPS(f) nullptr
#endif

void bgrToBgrx(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count) {
    repackRow(s, d, count, 3, 4, MOBRIX_GROUPS(bgrToBgrxGroups),
              [](const std::uint8_t* p, std::uint8_t* q) { q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 0; });
}

void bgrxToBgr(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count) {
    repackRow(s, d, count, 4, 3, MOBRIX_GROUPS(bgrxToBgrGroups),
              [](const std::uint8_t* p, std::uint8_t* q) { q[0] = p[0], q[1] = p[1], q[2] = p[2]; });
}

void widen48(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count) {
    repackRow(s, d, count, 6, 8, MOBRIX_GROUPS(widen48Groups), [](const std::uint8_t* p, std::uint8_t* q) {
        std::memcpy(q, p, 6);
        q[6] = q[7] = 0;
    });
}

void narrow64(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count) {
    repackRow(s, d, count, 8, 6, MOBRIX_GROUPS(narrow64Groups),
              [](const std::uint8_t* p, std::uint8_t* q) { std::memcpy(q, p, 6); });
}

// Whole pairs only: a pair takes two source pixels.
void packPairs(const std::uint8_t* s, std::uint8_t* d, std::uint32_t pairs) {
    // Counted in pixels for the groups, so eight pixels are four pairs.
    std::uint32_t done = 0;
#ifdef MOBRIX_SHUFFLES
    if (hasShuffles()) done = packPairGroups(s, d, pairs * 2) / 2;
#endif
    for (s += std::size_t(done) * 8, d += std::size_t(done) * 4; done < pairs; ++done, s += 8, d += 4)
        d[0] = s[0], d[1] = s[1], d[2] = s[4], d[3] = s[2];
}

}  // namespace

std::shared_ptr<ImageBuffer> ImageBuffer::makeShared(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                                     std::uint32_t pitch) {
    auto image = std::make_shared<ImageBuffer>(format);
    image->allocate(width, height, pitch);
    return image;
}

std::uint32_t ImageBuffer::bytesPerPixel(std::uint32_t format) {
    switch (format) {
        case ImageFormat::kHalfFloat:
        case ImageFormat::kUNorm16:
        case ImageFormat::kYC48:
            return 8;
        case ImageFormat::kRGBA:
        case ImageFormat::kBGRA:
        case ImageFormat::kBGRX:
            return 4;
        case ImageFormat::kBGR24Dib:
            return 3;
        case ImageFormat::kYUY2:
            return 2;
        default:
            return 0;
    }
}

std::uint32_t ImageBuffer::getDefaultPitchSize(std::uint32_t format, std::uint32_t width) {
    const std::uint32_t bytes = bytesPerPixel(format);
    if (bytes == 0) formatNotSupported("Media::ImageBuffer::getDefaultPitchSize", format);
    // A DIB's rows are 4-byte aligned; the rows of the other formats start on 32 bytes.
    const std::uint64_t align = format == ImageFormat::kBGR24Dib ? 4 : 32;
    const std::uint64_t pitch = (std::uint64_t(bytes) * width + align - 1) / align * align;
    if (pitch > UINT32_MAX) {
        throw System::Exception::fromMessageFormat("Media::ImageBuffer::getDefaultPitchSize", "image size too large.",
                                                   L"width = %u", width);
    }
    return static_cast<std::uint32_t>(pitch);
}

void ImageBuffer::allocate(std::uint32_t newWidth, std::uint32_t newHeight, std::uint32_t newPitch) {
    const std::uint32_t rowPitch = newPitch == 0 ? getDefaultPitchSize(format, newWidth) : newPitch;
    const std::uint64_t bytes = std::uint64_t(rowPitch) * newHeight;
    const std::uint64_t rounded = (bytes + 31) / 32 * 32;
    if (rounded > UINT32_MAX) {
        throw System::Exception::fromMessageFormat("Media::ImageBuffer::allocate", "image size too large.",
                                                   L"%u x %u, pitch %u", newWidth, newHeight, rowPitch);
    }
    try {
        pixels.allocMemory(static_cast<std::uint32_t>(rounded));
    } catch (...) {
        // A failed allocation has let the old memory go: the image is left empty rather than describing
        // rows it no longer has (the preview reads its image on another thread).
        width = height = pitch = size = 0;
        throw;
    }
    width = newWidth;
    height = newHeight;
    pitch = rowPitch;
    size = static_cast<std::uint32_t>(bytes);
}

void ImageBuffer::getBitmapInfoHeader(BitmapInfoHeader& header, std::uint32_t format, std::uint32_t width,
                                      std::uint32_t height) {
    DibForm form;
    if (!dibForm(format, form)) formatNotSupported("Media::ImageBuffer::getBitmapInfoHeader", format);
    header.biSize = sizeof(BitmapInfoHeader);
    header.biWidth = static_cast<std::int32_t>(width);
    header.biHeight = static_cast<std::int32_t>(height);
    header.biPlanes = 1;
    header.biBitCount = form.bitCount;
    header.biCompression = form.compression;
    header.biSizeImage = static_cast<std::uint32_t>((std::uint64_t(form.bytesPerPixel) * width + 3) / 4 * 4 * height);
}

std::size_t ImageBuffer::getDibStride(const BitmapInfoHeader& header) {
    const std::uint64_t width = header.biWidth > 0 ? std::uint64_t(header.biWidth) : 0;
    return static_cast<std::size_t>((width * (header.biBitCount / 8) + 3) / 4 * 4);
}

void ImageBuffer::convertFrom(const BitmapInfoHeader& header, const void* dib, std::size_t dibSize) {
    if (!bitCountFits(header.biBitCount, format)) {
        System::Log::warn("Media::ImageBuffer::convertFrom", "can not convert DIB image data. bit=%d fcc=%04x",
                          header.biBitCount, header.biCompression);
        if (size) std::memset(pixels.data(), 0, size);
        return;
    }
    checkDibMatches("Media::ImageBuffer::convertFrom", header, dib ? dibSize : 0, *this);
    const auto* src = static_cast<const std::uint8_t*>(dib);
    const std::size_t stride = getDibStride(header);
    switch (header.biBitCount) {
        case 16:
            for (std::uint32_t y = 0; y < height; ++y) std::memcpy(row(y), src + y * stride, stride);
            break;
        case 24:
            if (format == ImageFormat::kBGR24Dib) {
                for (std::uint32_t y = 0; y < height; ++y)
                    std::memcpy(row(y), src + y * stride, std::size_t(width) * 3);
                break;
            }
            for (std::uint32_t y = 0; y < height; ++y)
                bgrToBgrx(src + std::size_t(height - 1 - y) * stride, row(y), width);
            break;
        case 32:
            for (std::uint32_t y = 0; y < height; ++y)
                std::memcpy(row(y), src + std::size_t(height - 1 - y) * stride, std::size_t(width) * 4);
            break;
        case 48:
            for (std::uint32_t y = 0; y < height; ++y) widen48(src + y * stride, row(y), width);
            break;
        case 64:
            if (pitch == std::size_t(width) * 8 && stride == pitch) {
                std::memcpy(pixels.data(), src, std::size_t(pitch) * height);
            } else {
                for (std::uint32_t y = 0; y < height; ++y)
                    std::memcpy(row(y), src + y * stride, std::size_t(width) * 8);
            }
            break;
    }
}

void ImageBuffer::convertTo(const BitmapInfoHeader& header, void* dib, std::size_t dibSize) const {
    if (!bitCountFits(header.biBitCount, format)) return;
    checkDibMatches("Media::ImageBuffer::convertTo", header, dib ? dibSize : 0, *this);
    auto* dst = static_cast<std::uint8_t*>(dib);
    const std::size_t stride = getDibStride(header);
    switch (header.biBitCount) {
        case 16:
            for (std::uint32_t y = 0; y < height; ++y) std::memcpy(dst + y * stride, row(y), stride);
            break;
        case 24:
            if (format == ImageFormat::kBGR24Dib) {
                for (std::uint32_t y = 0; y < height; ++y)
                    std::memcpy(dst + y * stride, row(y), std::size_t(width) * 3);
                break;
            }
            for (std::uint32_t y = 0; y < height; ++y) bgrxToBgr(row(height - 1 - y), dst + y * stride, width);
            break;
        case 32:
            for (std::uint32_t y = 0; y < height; ++y)
                std::memcpy(dst + y * stride, row(height - 1 - y), std::size_t(width) * 4);
            break;
        case 48:
            for (std::uint32_t y = 0; y < height; ++y) narrow64(row(y), dst + y * stride, width);
            break;
        case 64:
            if (pitch == std::size_t(width) * 8 && stride == pitch) {
                std::memcpy(dst, pixels.data(), std::size_t(pitch) * height);
            } else {
                for (std::uint32_t y = 0; y < height; ++y)
                    std::memcpy(dst + y * stride, row(y), std::size_t(width) * 8);
            }
            break;
    }
}

std::shared_ptr<ImageBuffer> ImageBuffer::toBgr24Dib() const {
    if (format != ImageFormat::kBGRX) formatNotSupported("Media::ImageBuffer::toBgr24Dib", format);
    std::shared_ptr<ImageBuffer> dib = makeShared(ImageFormat::kBGR24Dib, width, height);
    // The rows' padding is part of the DIB.
    std::memset(dib->data(), 0, dib->size);
    BitmapInfoHeader header;
    getBitmapInfoHeader(header, format, width, height);
    convertTo(header, dib->data(), dib->size);
    return dib;
}

void ImageBuffer::packYUY2(const std::uint8_t* source, std::uint32_t newWidth, std::uint32_t newHeight,
                           std::uint32_t sourcePitch) {
    if (sourcePitch < std::uint64_t(newWidth) * 4) {
        throw System::Exception::fromMessageFormat("Media::ImageBuffer::packYUY2", "source pitch too small.",
                                                   L"width = %u, pitch = %u", newWidth, sourcePitch);
    }
    if (format != ImageFormat::kYUY2 || width != newWidth || height != newHeight ||
        pitch < imageRowBytes(ImageFormat::kYUY2, newWidth)) {
        // A frame too large for an image throws before the rows change: the image keeps its format too.
        const std::uint32_t oldFormat = format;
        format = ImageFormat::kYUY2;
        try {
            allocate(newWidth, newHeight, 0);
        } catch (...) {
            format = oldFormat;
            throw;
        }
    }
    const std::uint32_t pairs = width / 2;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* s = source + std::size_t(y) * sourcePitch;
        std::uint8_t* d = row(y);
        packPairs(s, d, pairs);
        s += std::size_t(pairs) * 8;
        d += std::size_t(pairs) * 4;
        if (width & 1) d[0] = s[0], d[1] = s[1], d[2] = s[0], d[3] = s[2];  // no second pixel: repeat the luma
    }
}

std::shared_ptr<Platform::Draw2d::Bitmap> ImageBuffer::createRenderTargetBitmap(
    Platform::Draw2d::RenderTarget& /*target*/, Platform::Draw2d::AlphaMode alphaMode) const {
    // Bitmaps of the 2-D layer draw on any target, so the target only names where the bitmap is used.
    std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
    const Platform::Draw2d::HResult hr =
        format != ImageFormat::kRGBA || pitch < width * 4
            ? Platform::Draw2d::E_INVALIDARG
            : Platform::Draw2d::Bitmap::create(width, height, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied,
                                               data(), pitch, Platform::Draw2d::PixelOrder::Rgba, alphaMode, &bitmap);
    if (Platform::Draw2d::failed(hr)) {
        throw System::Exception::fromHResult("target->CreateBitmap", "Media::ImageBuffer::createRenderTargetBitmap",
                                             hr);
    }
    return bitmap;
}

void ImageBuffer::updateRenderTargetBitmap(std::shared_ptr<Platform::Draw2d::Bitmap>& bitmap,
                                           Platform::Draw2d::RenderTarget& target,
                                           Platform::Draw2d::AlphaMode alphaMode) const {
    if (bitmap && bitmap.use_count() == 1 && format == ImageFormat::kRGBA && pitch >= width * 4 &&
        bitmap->width() == width && bitmap->height() == height &&
        bitmap->format() == Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied) {
        bitmap->write(data(), pitch, Platform::Draw2d::PixelOrder::Rgba, alphaMode);
        return;
    }
    bitmap = createRenderTargetBitmap(target, alphaMode);
}

}  // namespace Media
