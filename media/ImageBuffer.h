#pragma once
// Media::ImageBuffer is the CPU image passed between subsystems: decoded image files, frames read back from
// the GPU, the preview copy, clipboard images and the pixels exchanged with plug-ins and codecs. Rows are
// stored top row first, pitch bytes apart, in 32-byte aligned memory; the format is a DXGI format number
// (107 stands for YUY2). The DIB conversions describe the image to plug-ins and codecs.
// Not thread-safe: one owner at a time (Media::PreviewImage guards its image with a mutex).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/draw2d/Bitmap.h"
#include "system/AlignedBuffer.h"

namespace Media {

// The 40-byte header of a device-independent bitmap, as plug-ins and codecs exchange it.
struct BitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

constexpr std::uint32_t makeFourCC(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}

// Pixel formats an image can hold (DXGI numbers, and 107 for YUY2).
namespace ImageFormat {
inline constexpr std::uint32_t kHalfFloat = 10;  // R16G16B16A16_FLOAT, DIB "HF64"
inline constexpr std::uint32_t kUNorm16 = 11;    // R16G16B16A16_UNORM, DIB "PA64"
inline constexpr std::uint32_t kYC48 = 13;       // R16G16B16A16_SNORM holding YC48 (4096 = 1.0), DIB "YC48"
inline constexpr std::uint32_t kRGBA = 28;       // R8G8B8A8_UNORM: decoded files and the preview; no DIB form
inline constexpr std::uint32_t kBGRA = 87;       // B8G8R8A8_UNORM, 32-bit DIB
inline constexpr std::uint32_t kBGRX = 88;       // B8G8R8X8_UNORM, 24-bit DIB
inline constexpr std::uint32_t kYUY2 = 107;      // Y0 U Y1 V for each pair of pixels, DIB "YUY2"
// Not a DXGI number: the pixels of a 24-bit DIB as a file stores them (blue, green, red; the bottom row
// first, rows the DIB's stride apart, so the whole buffer is the DIB). Exported frames are read back in it
// for writers that store the DIB as it is, which then hand the image's bytes to the file without a copy.
inline constexpr std::uint32_t kBGR24Dib = 0x10018;
}  // namespace ImageFormat

inline constexpr std::uint32_t kBiRgb = 0;

class ImageBuffer {
public:
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pitch = 0;
    std::uint32_t format = 0;
    System::AlignedBuffer pixels;
    std::uint32_t size = 0;  // pitch × height: the bytes in use

    ImageBuffer() = default;
    explicit ImageBuffer(std::uint32_t format) : format(format) {}

    // A new image of that format, allocated with allocate(width, height, pitch).
    static std::shared_ptr<ImageBuffer> makeShared(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                                   std::uint32_t pitch = 0);

    // Sets the size; pitch 0 takes the default pitch of the format. The memory holds at least pitch × height
    // bytes rounded up to 32 and is reused when large enough; the contents are not cleared. A failed
    // allocation throws and leaves the image empty (0 × 0).
    void allocate(std::uint32_t width, std::uint32_t height, std::uint32_t pitch = 0);

    // Bytes a pixel × width rounded up to 32, for this image's format and width.
    std::uint32_t getDefaultPitchSize() const { return getDefaultPitchSize(format, width); }
    static std::uint32_t getDefaultPitchSize(std::uint32_t format, std::uint32_t width);
    // Bytes a pixel of an image format (0 for a format an image cannot hold).
    static std::uint32_t bytesPerPixel(std::uint32_t format);

    std::uint8_t* data() { return pixels.data(); }
    const std::uint8_t* data() const { return pixels.data(); }
    std::uint8_t* row(std::uint32_t y) { return pixels.data() + std::size_t(y) * pitch; }
    const std::uint8_t* row(std::uint32_t y) const { return pixels.data() + std::size_t(y) * pitch; }

    // Fills a zeroed header for an image of that format and size (positive height).
    static void getBitmapInfoHeader(BitmapInfoHeader& header, std::uint32_t format, std::uint32_t width,
                                    std::uint32_t height);
    // The row stride of a DIB described by header: bytes a pixel × width rounded up to 4.
    static std::size_t getDibStride(const BitmapInfoHeader& header);

    // Fills the image from DIB pixels described by header; dibSize is the number of bytes at dib. A bit
    // count that does not fit the image's format zeroes the image and logs a warning. A header whose size
    // does not match the image, or a dib too small for the header, throws and leaves the image unchanged.
    void convertFrom(const BitmapInfoHeader& header, const void* dib, std::size_t dibSize);
    // Writes the image into DIB pixels described by header (dibSize bytes at dib). Another combination of
    // bit count and format leaves the DIB untouched; a size mismatch throws.
    void convertTo(const BitmapInfoHeader& header, void* dib, std::size_t dibSize) const;
    // This image (format 88) as a new image of format kBGR24Dib.
    std::shared_ptr<ImageBuffer> toBgr24Dib() const;

    // A 2-D bitmap of the pixels, for drawing in a window on the target, with the alpha read as the mode
    // says. Only for format 28: another format, an empty image or a failed creation throws with
    // "target->CreateBitmap".
    std::shared_ptr<Platform::Draw2d::Bitmap> createRenderTargetBitmap(Platform::Draw2d::RenderTarget& target,
                                                                       Platform::Draw2d::AlphaMode alphaMode) const;
    // The same into `bitmap`: one of the same size that nothing else holds is written over in place, so a
    // frame a frame costs no new bitmap; otherwise a new one takes its place.
    void updateRenderTargetBitmap(std::shared_ptr<Platform::Draw2d::Bitmap>& bitmap,
                                  Platform::Draw2d::RenderTarget& target, Platform::Draw2d::AlphaMode alphaMode) const;

    // Makes this image a YUY2 image of width × height from a 4-byte-a-pixel source whose bytes 0, 1 and 2
    // hold Y, U and V (rows sourcePitch apart): each pair gives Y0, U0, Y1, V0. The last pair of an odd
    // width repeats its only luma.
    void packYUY2(const std::uint8_t* source, std::uint32_t width, std::uint32_t height, std::uint32_t sourcePitch);
};

}  // namespace Media
