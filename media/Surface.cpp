/*
 * Carries 2-D drawing from CPU pixels into a GPU texture. getSurface pairs a new bitmap with its
 * buffer, a SurfaceDrawScope draws into that bitmap through the service's shared context under the
 * drawing lock, and uploadSurface converts the finished rows to the texture's format and sends
 * them. The buffer must outlive the surface, and the surface the scope, because plain pointers and
 * references link them.
 */
#include "media/Surface.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "platform/draw2d/DrawingLock.h"
#include "platform/gpu/PassProfile.h"
#include "system/Exception.h"

namespace Media {

namespace {

using Platform::Draw2d::Bitmap;
using Platform::Draw2d::SurfaceFormat;

// DXGI_FORMAT numbers as plain integers, to compare directly with a buffer's format.
constexpr std::uint32_t kRgba32Float = 2;
constexpr std::uint32_t kRgba16Float = 10;
constexpr std::uint32_t kRgba8 = 28;
constexpr std::uint32_t kRgba8Srgb = 29;
constexpr std::uint32_t kA8 = 65;
constexpr std::uint32_t kBgra8 = 87;
constexpr std::uint32_t kBgra8Srgb = 91;

// Rebuilds the float's bits as a half: the exponent bias goes from 127 to 15 and the top 10 of the
// 23 mantissa bits stay. For 1/255 the exponent is -8, so the half gets exponent 7 and mantissa 4,
// which is 0x1C04; 1.0 gives 0x3C00.
std::uint16_t toHalf(float value) {
    // Only 0 to 1 occurs here: normal numbers and zero, rounded to nearest.
    if (value <= 0) return 0;
    std::uint32_t f;
    std::memcpy(&f, &value, 4);
    const int exponent = static_cast<int>((f >> 23) & 0xff) - 127 + 15;
    // Values below 2^-14 would need a subnormal half and become 0; the smallest non-zero table
    // input, 1/255, lies well above that.
    if (exponent <= 0) return 0;
    std::uint32_t half = (static_cast<std::uint32_t>(exponent) << 10) | ((f >> 13) & 0x3ffu);
    // 0x1000 is the highest dropped bit, worth half a unit: 254/255 truncates to 0x3BF7 with that
    // bit set and rounds to 0x3BF8.
    if (f & 0x1000u) ++half;  // the carry may step into the exponent, which is still the right value
    return static_cast<std::uint16_t>(half);
}

// The half of byte / 255 for every byte.
const std::uint16_t* halfTable() {
    // The language runs this initialiser once even when threads race to it, and the vector is not
    // changed afterwards, so the returned pointer stays valid.
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> t(256);
        for (int i = 0; i < 256; ++i) t[i] = toHalf(static_cast<float>(i) / 255.0f);
        return t;
    }();
    return table.data();
}

}  // namespace

// Guards both getSurface and uploadSurface. The switch in uploadSurface has no default, so a
// format added here needs a case there too, or its pitch would stay 0 with no rows prepared.
bool isSurfaceFormat(std::uint32_t format) {
    switch (format) {
        case kRgba32Float:
        case kRgba16Float:
        case kRgba8:
        case kRgba8Srgb:
        case kA8:
        case kBgra8:
        case kBgra8Srgb:
            return true;
        default:
            return false;
    }
}

Surface ResourceBuffer::getSurface() {
    constexpr const char* kPlace = "Media::ResourceBuffer::getSurface";
    if (!texture) throw System::Exception::fromHResult("buffer.As", kPlace, Platform::Os::E_POINTER);
    if (!isSurfaceFormat(format)) {
        throw System::Exception::fromHResult("d2dContext->CreateBitmapFromDxgiSurface", kPlace,
                                             Platform::Os::E_INVALIDARG);
    }
    ownTexture();
    Surface surface;
    surface.context = service->d2dContext.get();
    surface.buffer = this;
    // Colour surfaces are BGRA whatever the texture's format, since uploadSurface does the
    // conversion.
    const SurfaceFormat surfaceFormat = format == kA8 ? SurfaceFormat::A8 : SurfaceFormat::Bgra32Premultiplied;
    const Platform::Draw2d::HResult hr = Bitmap::create(width, height, surfaceFormat, &surface.bitmap);
    // A missing context also ends here, as E_POINTER when the bitmap itself was made.
    if (Platform::Draw2d::failed(hr) || !surface.context) {
        throw System::Exception::fromHResult("d2dContext->CreateBitmapFromDxgiSurface", kPlace,
                                             Platform::Draw2d::failed(hr) ? hr : Platform::Os::E_POINTER);
    }
    return surface;
}

// The lock comes first because the context is shared; transform and antialias mode are reset
// because an earlier draw may have left others.
SurfaceDrawScope::SurfaceDrawScope(Surface& surface) : surface_(surface), exceptions_(std::uncaught_exceptions()) {
    Platform::Draw2d::DrawingLock::enter();
    surface_.context->setTarget(surface_.bitmap);
    surface_.context->setTransform(Platform::Draw2d::Matrix::identity());
    surface_.context->setAntialiasMode(Platform::Draw2d::AntialiasMode::PerPrimitive);
    surface_.context->beginDraw();
}

// open_ falls first, so a later end(), cancel() or destructor does nothing, even after end() has
// thrown. The target is detached and the lock left whether or not the draw failed; the caller
// judges the result.
Platform::Draw2d::HResult SurfaceDrawScope::close() {
    open_ = false;
    const Platform::Draw2d::HResult hr = surface_.context->endDraw();
    surface_.context->setTarget(nullptr);
    Platform::Draw2d::DrawingLock::leave();
    return hr;
}

void SurfaceDrawScope::end() {
    if (!open_) return;
    const Platform::Draw2d::HResult hr = close();
    if (Platform::Draw2d::failed(hr)) {
        throw System::Exception::fromHResult("d2dContext->EndDraw", "Media::SurfaceDrawScope::end", hr);
    }
    // Runs after the lock is left, as it reads only this surface's bitmap and does not use the
    // shared 2-D context.
    uploadSurface(*surface_.bitmap, *surface_.buffer);
}

SurfaceDrawScope::~SurfaceDrawScope() {
    if (!open_) return;
    // Compared with the count at construction, not with 0: a scope made during unwinding starts at
    // 1 and still uploads at 1, but drops its draw at 2.
    if (std::uncaught_exceptions() > exceptions_) {
        close();
        return;
    }
    // Destructors are noexcept by default, so an exception leaving this one would terminate the
    // program.
    try {
        end();
    } catch (const std::exception&) {
        // Logged when it was made; a destructor can not report more.
    }
}

void uploadSurface(const Bitmap& bitmap, ResourceBuffer& buffer) {
    constexpr const char* kPlace = "Media::uploadSurface";
    // The A8 test compares two conditions: a mask bitmap needs an A8 texture, and a colour bitmap
    // one of the other formats.
    if (!buffer.texture || bitmap.width() != buffer.width || bitmap.height() != buffer.height ||
        !isSurfaceFormat(buffer.format) || (bitmap.format() == SurfaceFormat::A8) != (buffer.format == kA8)) {
        throw System::Exception::fromHResult("context->UpdateSubresource", kPlace, Platform::Os::E_INVALIDARG);
    }
    const Platform::Gpu::PassScope scope(*buffer.service->context, "2-D upload");
    const std::uint32_t w = bitmap.width(), h = bitmap.height();
    const std::uint8_t* src = bitmap.pixels();
    const std::size_t stride = bitmap.stride();
    std::vector<std::uint8_t> rows;
    std::uint32_t pitch = 0;
    switch (buffer.format) {
        case kA8:
            pitch = w;
            rows.resize(static_cast<std::size_t>(pitch) * h);
            // Source rows lie stride bytes apart, which may be more than w, so they are packed one
            // at a time.
            for (std::uint32_t y = 0; y < h; ++y) std::memcpy(&rows[y * pitch], src + y * stride, w);
            break;
        // The sRGB variant takes the same bytes as the plain one; no transfer curve is applied.
        case kBgra8:
        case kBgra8Srgb:
            pitch = w * 4;
            rows.resize(static_cast<std::size_t>(pitch) * h);
            for (std::uint32_t y = 0; y < h; ++y) std::memcpy(&rows[y * pitch], src + y * stride, pitch);
            break;
        case kRgba8:
        case kRgba8Srgb:
            pitch = w * 4;
            rows.resize(static_cast<std::size_t>(pitch) * h);
            for (std::uint32_t y = 0; y < h; ++y) {
                const std::uint8_t* s = src + y * stride;
                std::uint8_t* d = &rows[y * pitch];
                for (std::uint32_t x = 0; x < w; ++x, s += 4, d += 4) {
                    // BGRA to RGBA: bytes 10, 20, 30, 255 become 30, 20, 10, 255. Alpha stays
                    // premultiplied.
                    d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
                }
            }
            break;
        case kRgba16Float: {
            const std::uint16_t* half = halfTable();
            pitch = w * 8;
            rows.resize(static_cast<std::size_t>(pitch) * h);
            for (std::uint32_t y = 0; y < h; ++y) {
                const std::uint8_t* s = src + y * stride;
                auto* d = reinterpret_cast<std::uint16_t*>(&rows[y * pitch]);
                for (std::uint32_t x = 0; x < w; ++x, s += 4, d += 4) {
                    d[0] = half[s[2]], d[1] = half[s[1]], d[2] = half[s[0]], d[3] = half[s[3]];
                }
            }
            break;
        }
        case kRgba32Float:
            pitch = w * 16;
            rows.resize(static_cast<std::size_t>(pitch) * h);
            for (std::uint32_t y = 0; y < h; ++y) {
                const std::uint8_t* s = src + y * stride;
                auto* d = reinterpret_cast<float*>(&rows[y * pitch]);
                for (std::uint32_t x = 0; x < w; ++x, s += 4, d += 4) {
                    // Maps 0 to 255 onto 0 to 1, so that 51 becomes 0.2.
                    d[0] = s[2] / 255.0f, d[1] = s[1] / 255.0f, d[2] = s[0] / 255.0f, d[3] = s[3] / 255.0f;
                }
            }
            break;
    }
    // The null box selects the whole of subresource 0. The last argument is the depth pitch, which
    // matters only for 3-D textures.
    buffer.service->context->updateSubresource(buffer.texture, 0, nullptr, rows.data(), pitch, pitch * h);
}

}  // namespace Media
