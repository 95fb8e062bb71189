#pragma once
// A bitmap of the 2-D drawing layer: CPU pixels in premultiplied 32-bit BGRA or 8-bit alpha, usable both
// as a drawing target (the surface that text, figures and masks are drawn into before the media layer
// uploads it into a GPU texture, or the back buffer of a window) and as a source for drawBitmap.
// Reading or writing the pixels between draws goes through pixels()/stride(); call markDirty() after
// writing them directly.
// Thread-compatible: one thread at a time, and drawing into it happens under the drawing lock.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/draw2d/Draw2dTypes.h"

namespace Platform::Draw2d {

namespace Detail {
struct CairoSurface;
}

class RenderTarget;

// How the alpha channel of pixels handed to Bitmap::create is to be read.
enum class AlphaMode { Premultiplied, Straight, Ignore };

// Memory layouts of pixels handed to Bitmap::create.
enum class PixelOrder { Bgra, Rgba, A8 };

class Bitmap {
public:
    // A bitmap of width × height, cleared to transparent. pixels may be null; otherwise rows of `pitch`
    // bytes in `order` are copied in (converted to premultiplied BGRA, or taken as they are for A8).
    // A zero or too large size fails with E_INVALIDARG, a failed allocation with E_OUTOFMEMORY.
    static HResult create(std::uint32_t width, std::uint32_t height, SurfaceFormat format, const void* pixels,
                          std::size_t pitch, PixelOrder order, AlphaMode alpha, std::shared_ptr<Bitmap>* out);
    static HResult create(std::uint32_t width, std::uint32_t height, SurfaceFormat format,
                          std::shared_ptr<Bitmap>* out) {
        return create(width, height, format, nullptr, 0, PixelOrder::Bgra, AlphaMode::Premultiplied, out);
    }

    // Replaces every pixel with `pixels` (rows of `pitch` bytes of this bitmap's size), converted as create
    // converts them: a frame of the same size reuses the bitmap instead of allocating another.
    void write(const void* pixels, std::size_t pitch, PixelOrder order, AlphaMode alpha);

    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    SurfaceFormat format() const { return format_; }

    // Row 0 is the top row; premultiplied B, G, R, A bytes per pixel, or one alpha byte.
    std::uint8_t* pixels();
    const std::uint8_t* pixels() const;
    std::size_t stride() const;
    void markDirty();

    // Copies the pixel rectangle `source` of the target's current bitmap to `destination` in this one
    // (the same format is needed). Parts outside either bitmap are left out. E_INVALIDARG for a source
    // rectangle with right < left or bottom < top, E_NOT_INITIALIZED when the target has no bitmap.
    HResult copyFromRenderTarget(int destinationX, int destinationY, RenderTarget& target, int left, int top, int right,
                                 int bottom);
    HResult copyFromBitmap(int destinationX, int destinationY, const Bitmap& source, int left, int top, int right,
                           int bottom);

    Detail::CairoSurface& surface() const { return *surface_; }

private:
    Bitmap() = default;
    std::unique_ptr<Detail::CairoSurface> surface_;
    std::uint32_t width_ = 0, height_ = 0;
    SurfaceFormat format_ = SurfaceFormat::Bgra32Premultiplied;
};

}  // namespace Platform::Draw2d
