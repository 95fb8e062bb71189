/*
 * Wraps Cairo image surfaces as bitmaps: a new surface starts transparent, and caller pixels are
 * converted row by row into Cairo's own layout. Creation and later frame replacement share one
 * conversion path, and rectangle copies from a bitmap or a render target share one clipping path.
 * Direct access to the pixel memory is bracketed by a flush before and a dirty mark after, so that
 * Cairo's drawing and the CPU's writes see each other's results.
 */
#include "platform/draw2d/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/draw2d/CairoDetail.h"
#include "platform/draw2d/RenderTarget.h"

// The masks and shifts in copyPremultipliedRow rely on this byte order too.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Cairo's 32-bit pixels are B, G, R, A bytes here");

namespace Platform::Draw2d {

namespace {

constexpr std::uint32_t kMaxSide = 16384;

// Adding 127 before dividing rounds to the nearest value: c = 200 with a = 128 gives 25727 / 255 =
// 100.
std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }

// A row of 32-bit pixels that need no premultiplying into cairo's B, G, R, A bytes: red and blue swapped
// for RGBA rows, alpha set for ignored alpha. Whole pixels at a time, which the compiler vectorises: a
// preview frame is converted this way every frame it shows.
void copyPremultipliedRow(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width, bool swapRedBlue,
                          bool opaque) {
    const std::uint32_t setAlpha = opaque ? 0xff000000u : 0u;
    for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t p;
        std::memcpy(&p, src + 4 * std::size_t(x), 4);
        // RGBA bytes 11 22 33 44 (hex) load as 0x44332211; green and alpha stay put while the
        // outer colours trade places, giving 0x44112233, stored as 33 22 11 44.
        if (swapRedBlue) p = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
        p |= setAlpha;
        std::memcpy(dst + 4 * std::size_t(x), &p, 4);
    }
}

}  // namespace

HResult Bitmap::create(std::uint32_t width, std::uint32_t height, SurfaceFormat format, const void* pixels,
                       std::size_t pitch, PixelOrder order, AlphaMode alpha, std::shared_ptr<Bitmap>* out) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return E_INVALIDARG;
    const bool a8 = format == SurfaceFormat::A8;
    cairo_surface_t* s = cairo_image_surface_create(a8 ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                    static_cast<int>(height));
    // Cairo reports failure through an error surface rather than a null pointer, so the status has
    // to be checked.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return E_OUTOFMEMORY;
    }
    std::shared_ptr<Bitmap> bitmap(new Bitmap());
    bitmap->surface_ = std::make_unique<Detail::CairoSurface>();
    // From here the wrapper owns the surface and destroys it with the bitmap.
    bitmap->surface_->surface = s;
    bitmap->width_ = width;
    bitmap->height_ = height;
    bitmap->format_ = format;
    if (pixels) bitmap->write(pixels, pitch, order, alpha);
    *out = std::move(bitmap);
    return S_OK;
}

void Bitmap::write(const void* pixels, std::size_t pitch, PixelOrder order, AlphaMode alpha) {
    const bool a8 = format_ == SurfaceFormat::A8;
    cairo_surface_t* s = surface_->surface;
    cairo_surface_flush(s);
    std::uint8_t* dst = cairo_image_surface_get_data(s);
    // Cairo pads rows, so an A8 row can be longer than its width; rows must be stepped by stride.
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(s));
    for (std::uint32_t y = 0; y < height_; ++y) {
        const auto* src = static_cast<const std::uint8_t*>(pixels) + y * pitch;
        std::uint8_t* row = dst + y * stride;
        if (order == PixelOrder::A8) {
            if (a8) {
                std::memcpy(row, src, width_);
            } else {
                // Coverage alone becomes premultiplied white: 128 fills all four bytes with 128.
                for (std::uint32_t x = 0; x < width_; ++x) std::fill_n(row + 4 * x, 4, src[x]);
            }
            continue;
        }
        // The slow loop below is left for straight alpha and for colour pixels going into an A8
        // bitmap, which keeps just their alpha.
        if (!a8 && alpha != AlphaMode::Straight) {
            copyPremultipliedRow(src, row, width_, order == PixelOrder::Rgba, alpha == AlphaMode::Ignore);
            continue;
        }
        for (std::uint32_t x = 0; x < width_; ++x) {
            const std::uint8_t* p = src + 4 * x;
            std::uint8_t r = order == PixelOrder::Rgba ? p[0] : p[2];
            std::uint8_t g = p[1];
            std::uint8_t b = order == PixelOrder::Rgba ? p[2] : p[0];
            std::uint8_t a = alpha == AlphaMode::Ignore ? 255 : p[3];
            if (alpha == AlphaMode::Straight) r = premultiply(r, a), g = premultiply(g, a), b = premultiply(b, a);
            if (a8) {
                row[x] = a;
            } else {
                row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = a;
            }
        }
    }
    cairo_surface_mark_dirty(s);
}

// Defined here because unique_ptr needs the complete CairoSurface type to delete it.
Bitmap::~Bitmap() = default;

std::uint8_t* Bitmap::pixels() {
    cairo_surface_flush(surface_->surface);
    return cairo_image_surface_get_data(surface_->surface);
}

const std::uint8_t* Bitmap::pixels() const {
    cairo_surface_flush(surface_->surface);
    return cairo_image_surface_get_data(surface_->surface);
}

std::size_t Bitmap::stride() const {
    return static_cast<std::size_t>(cairo_image_surface_get_stride(surface_->surface));
}

void Bitmap::markDirty() { cairo_surface_mark_dirty(surface_->surface); }

HResult Bitmap::copyFromBitmap(int destinationX, int destinationY, const Bitmap& source, int left, int top, int right,
                               int bottom) {
    // An empty rectangle passes this test and ends as a successful copy of nothing.
    if (right < left || bottom < top) return E_INVALIDARG;
    // Rows are copied as raw bytes, with no conversion between formats.
    if (source.format() != format_) return E_INVALIDARG;
    // Clip the rectangle to the source and then its image to this bitmap.
    int sx0 = std::max(left, 0), sy0 = std::max(top, 0);
    int sx1 = std::min(right, static_cast<int>(source.width())),
        sy1 = std::min(bottom, static_cast<int>(source.height()));
    // Whatever was cut from the source's left or top shifts the destination equally: left = -2 at
    // destination 5 starts at 7.
    int dx0 = destinationX + (sx0 - left), dy0 = destinationY + (sy0 - top);
    // A negative destination skips source columns instead. With destinationX = -3, left = 0, an
    // 8-wide source and a 4-wide bitmap, sx0 becomes 3 and sx1 becomes 7, so four columns land at
    // 0.
    if (dx0 < 0) sx0 -= dx0, dx0 = 0;
    if (dy0 < 0) sy0 -= dy0, dy0 = 0;
    sx1 = std::min(sx1, sx0 + static_cast<int>(width_) - dx0);
    sy1 = std::min(sy1, sy0 + static_cast<int>(height_) - dy0);
    if (sx1 <= sx0 || sy1 <= sy0) return S_OK;
    const std::size_t bpp = format_ == SurfaceFormat::A8 ? 1 : 4;
    const std::uint8_t* src = source.pixels();
    std::uint8_t* dst = pixels();
    for (int y = sy0; y < sy1; ++y) {
        std::memcpy(dst + static_cast<std::size_t>(dy0 + y - sy0) * stride() + dx0 * bpp,
                    src + static_cast<std::size_t>(y) * source.stride() + sx0 * bpp, (sx1 - sx0) * bpp);
    }
    markDirty();
    return S_OK;
}

HResult Bitmap::copyFromRenderTarget(int destinationX, int destinationY, RenderTarget& target, int left, int top,
                                     int right, int bottom) {
    if (!target.target()) return E_NOT_INITIALIZED;
    // Source and destination would be the same memory, and memcpy does not allow overlapping
    // ranges.
    if (target.target().get() == this) return E_INVALIDARG;
    return copyFromBitmap(destinationX, destinationY, *target.target(), left, top, right, bottom);
}

}  // namespace Platform::Draw2d
