/*
 * Holds one GPU texture with its views and does the creating, uploading, clearing and copying on
 * it. Paths that need storage set size and format first and then go through createTexture2D, which
 * reads those fields and drops the views of the texture it replaces. A buffer made by sharing
 * borrows its source's texture until a write is due; the writing methods then call ownTexture,
 * directly or by asking for a writable view, and that swaps in a private copy. Reading through the
 * shader resource view leaves the sharing in place.
 */
#include "media/ResourceBuffer.h"

#include <algorithm>

#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/ResourceConvert.h"
#include "media/TextureViews.h"
#include "platform/gpu/PassProfile.h"
#include "system/Exception.h"

namespace Media {

namespace {

// DXGI format numbers. createTexture2D casts the format field straight to Platform::Gpu::Format,
// so the numbering has to match on both sides.
constexpr std::uint32_t kYUY2 = 107;
constexpr std::uint32_t kG8R8G8B8 = 69;
constexpr std::uint32_t kR32Float = 41;
constexpr std::uint32_t kR32G32Float = 16;
constexpr std::uint32_t kR32G32B32A32Float = 2;
constexpr std::uint32_t kR32G32B32A32UInt = 3;

}  // namespace

ResourceBuffer::ResourceBuffer(std::uint32_t width, std::uint32_t height)
    : ResourceBuffer(width, height, Direct3DService::Get().pixelFormat) {}

ResourceBuffer::ResourceBuffer(std::uint32_t w, std::uint32_t h, std::uint32_t f)
    : service(&Direct3DService::Get()), format(f) {
    // Only 0 × 0 stops here, leaving a buffer that carries just its format; callers use that to
    // fill in the size and create or borrow the texture themselves.
    if (w == 0 && h == 0) return;
    width = std::min(w, kMaxSize);
    height = std::min(h, kMaxSize);
    createTexture2D(nullptr);
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::makeOverwritten(std::uint32_t w, std::uint32_t h) {
    // Starting from 0 × 0 keeps the constructor from allocating an ordinary texture that the
    // undefined-contents one would replace at once.
    auto buffer = std::make_unique<ResourceBuffer>(0, 0);
    if (w == 0 && h == 0) return buffer;
    buffer->width = std::min(w, kMaxSize);
    buffer->height = std::min(h, kMaxSize);
    buffer->createTexture2D(nullptr, 0, true);
    return buffer;
}

ResourceBuffer::ResourceBuffer(const ImageBuffer& image, const ConvertOptions& options)
    : service(&Direct3DService::Get()), format(Direct3DService::Get().pixelFormat) {
    // uploadImage does not cut the size, so an oversized image is handled here. A 20000 × 1000
    // image becomes 16384 × 1000; passing the image's own pitch makes each row start at the right
    // place while its tail is skipped.
    if (image.format == format && (image.width > kMaxSize || image.height > kMaxSize)) {
        // The top-left part that the largest texture holds, as a converted picture keeps.
        width = std::min(image.width, kMaxSize);
        height = std::min(image.height, kMaxSize);
        createTexture2D(image.data(), image.pitch);
    } else if (image.format == format) {
        uploadImage(image);
    } else {
        // The converter reads this buffer's format as its target and, finding the size still 0 ×
        // 0, sets the size and makes the texture. The format must therefore be initialised before
        // this call.
        ResourceConvert().convert(image, *this, options);
    }
}

ResourceBuffer::~ResourceBuffer() { release(); }

// The flags follow from the format alone, so the format must be final before createTexture2D runs.
// Formats not named here, such as the packed pairs that YUY2 images are uploaded as, can only be
// sampled.
std::uint32_t ResourceBuffer::bindFlags() const {
    if (format == service->pixelFormat || format == service->maskFormat || format == kR32Float ||
        format == kR32G32Float || format == kR32G32B32A32Float) {
        return Platform::Gpu::Bind::ShaderResource | Platform::Gpu::Bind::RenderTarget |
               Platform::Gpu::Bind::UnorderedAccess;
    }
    // Integer sums are written by compute passes only.
    if (format == kR32G32B32A32UInt) return Platform::Gpu::Bind::ShaderResource | Platform::Gpu::Bind::UnorderedAccess;
    return Platform::Gpu::Bind::ShaderResource;
}

void ResourceBuffer::uploadImage(const ImageBuffer& image) {
    // The old texture goes before the new one is made, so a failed creation leaves the buffer
    // without a texture.
    release();
    width = image.width;
    height = image.height;
    format = image.format == kYUY2 ? kG8R8G8B8 : image.format;
    createTexture2D(image.data(), image.pitch);
}

// Needs width, height and format already set. With no initial data rowPitch is unused; with data
// it is the byte distance between source rows.
void ResourceBuffer::createTexture2D(const void* initialData, std::uint32_t rowPitch, bool overwritten) {
    Platform::Gpu::Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = static_cast<Platform::Gpu::Format>(format);
    desc.bindFlags = bindFlags();
    if (overwritten) desc.miscFlags = Platform::Gpu::Misc::ContentsUndefined;
    const Platform::Gpu::SubresourceData data{initialData, rowPitch, rowPitch * height};
    const Platform::Gpu::PassScope scope(*service->context, initialData ? "upload" : "texture create");
    std::shared_ptr<Platform::Gpu::Texture2D> made;
    const Platform::Gpu::HResult hr = service->device->createTexture2D(desc, initialData ? &data : nullptr, &made);
    if (Platform::Gpu::failed(hr)) {
        throw System::Exception::fromHResult("Direct3D.device->CreateTexture2D",
                                             "Media::ResourceBuffer::createTexture2D", hr);
    }
    // Reached only after the device succeeded, so a throw leaves the previous texture and views
    // intact. The views refer to the old texture and must go with it, and the new texture belongs
    // to this buffer alone.
    unorderedAccessView.reset();
    renderTargetView.reset();
    shaderResourceView.reset();
    texture = std::move(made);
    sharedTexture_ = false;
}

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& ResourceBuffer::createShaderResourceView() {
    return TextureViews::shaderResource(*service->device, texture, format, shaderResourceView,
                                        "Media::ResourceBuffer::createShaderResourceView");
}

const std::shared_ptr<Platform::Gpu::RenderTargetView>& ResourceBuffer::createRenderTargetView() {
    // Must come before the view is made: a view of a borrowed texture would let draws change the
    // source's pixels, and ownTexture resets the cached views anyway.
    ownTexture();
    return TextureViews::renderTarget(*service->device, texture, format, Platform::Gpu::ViewDimension::Texture2D,
                                      renderTargetView, "Media::ResourceBuffer::createRenderTargetView");
}

const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& ResourceBuffer::createUnorderedAccessView() {
    ownTexture();
    return TextureViews::unorderedAccess(*service->device, texture, format, unorderedAccessView,
                                         "Media::ResourceBuffer::createUnorderedAccessView");
}

// Width, height and format stay as they were, so a released buffer still reports its old size;
// empty() looks at the texture instead.
void ResourceBuffer::release() {
    unorderedAccessView.reset();
    renderTargetView.reset();
    shaderResourceView.reset();
    texture.reset();
    sharedTexture_ = false;
}

void ResourceBuffer::clear(const float color[4]) {
    const Platform::Gpu::PassScope scope(*service->context, "clear");
    service->context->clearRenderTargetView(createRenderTargetView(), color);
}

void ResourceBuffer::clearRect(const float color[4], std::int32_t left, std::int32_t top, std::int32_t right,
                               std::int32_t bottom) {
    // Returning before the view is requested also means an empty rectangle does not cost a sharing
    // buffer its private copy.
    if (left >= right || top >= bottom) return;
    const Platform::Gpu::Rect rect{left, top, right, bottom};
    const Platform::Gpu::PassScope scope(*service->context, "clear");
    service->context->clearView(createRenderTargetView(), color, &rect, 1);
}

void ResourceBuffer::copyRegionFrom(ResourceBuffer& source, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                    std::uint32_t h) {
    // A buffer larger than the box's far corner is left untouched, without an error. The check
    // precedes ownTexture, so a refused call does not end sharing.
    if (width > x + w || height > y + h) return;
    ownTexture();
    const Platform::Gpu::Box box{x, y, 0, x + w, y + h, 1};
    const Platform::Gpu::PassScope scope(*service->context, "copy");
    service->context->copySubresourceRegion(texture, 0, 0, 0, 0, source.texture, 0, &box);
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::clone() {
    // A whole-resource copy only runs between textures of one format: a buffer in another format than the
    // service's gets a copy in its own format, where one in the service's format would stay blank.
    auto copy = format == service->pixelFormat ? makeOverwritten(width, height)
                                               : std::make_unique<ResourceBuffer>(width, height, format);
    const Platform::Gpu::PassScope scope(*service->context, "copy");
    service->context->copyResource(copy->texture, texture);
    return copy;
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::sharing(const std::shared_ptr<ResourceBuffer>& source) {
    if (!source) return nullptr;
    auto view = std::make_unique<ResourceBuffer>(0, 0, source->format);
    view->service = source->service;
    view->width = source->width;
    view->height = source->height;
    // A source without a texture yields a buffer of the same size and format that is empty and not
    // marked as sharing.
    if (!source->texture) return view;
    view->texture = source->texture;
    // The source's own view: it is made once for all the frames that draw from the source.
    view->shaderResourceView = source->createShaderResourceView();
    view->sharedTexture_ = true;
    return view;
}

void ResourceBuffer::ownTexture() {
    if (!sharedTexture_) return;
    // This reference keeps the borrowed texture reachable, since createTexture2D replaces the
    // member. If creation throws, the buffer simply goes on sharing.
    const std::shared_ptr<Platform::Gpu::Texture2D> source = texture;
    // Every pixel is copied below, so the new storage may start undefined.
    createTexture2D(nullptr, 0, format == service->pixelFormat);
    const Platform::Gpu::PassScope scope(*service->context, "copy");
    service->context->copyResource(texture, source);
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::createResized(std::uint32_t newWidth, std::uint32_t newHeight,
                                                              std::int32_t x, std::int32_t y) {
    auto resized = std::make_unique<ResourceBuffer>(newWidth, newHeight);
    const float transparent[4] = {0, 0, 0, 0};
    if (!resized->texture) return resized;
    // The copy below may cover only part of the new buffer, or none of it, so the transparent
    // background has to be laid down first.
    resized->clear(transparent);
    // A negative offset cuts the source's left or top, a positive one moves the landing point. For
    // a 100 × 80 buffer resized to 60 × 60 at (-30, 10), the box (30, 0)-(90, 50) lands at (0,
    // 10). The 64-bit arithmetic keeps negating the lowest 32-bit offset from overflowing.
    const std::int64_t targetX = std::max<std::int64_t>(x, 0), targetY = std::max<std::int64_t>(y, 0);
    if (targetX >= resized->width || targetY >= resized->height) return resized;
    const std::int64_t left = std::max<std::int64_t>(-static_cast<std::int64_t>(x), 0);
    const std::int64_t top = std::max<std::int64_t>(-static_cast<std::int64_t>(y), 0);
    // The box ends where either buffer ends, so that an image shifted past the new edge is cut, not dropped.
    const std::int64_t right = std::min<std::int64_t>(width, left + (resized->width - targetX));
    const std::int64_t bottom = std::min<std::int64_t>(height, top + (resized->height - targetY));
    if (left >= right || top >= bottom) return resized;
    const Platform::Gpu::PassScope scope(*service->context, "copy");
    const Platform::Gpu::Box box{static_cast<std::uint32_t>(left),  static_cast<std::uint32_t>(top),    0,
                                 static_cast<std::uint32_t>(right), static_cast<std::uint32_t>(bottom), 1};
    service->context->copySubresourceRegion(resized->texture, 0, static_cast<std::uint32_t>(targetX),
                                            static_cast<std::uint32_t>(targetY), 0, texture, 0, &box);
    return resized;
}

void ResourceBuffer::copyFromRGBA(std::uint32_t f, const void* pixels, std::uint32_t w, std::uint32_t h) {
    // The test is on the size, not the texture, so a buffer that was released but kept its size is
    // refused too.
    if (width != 0 || height != 0) {
        throw System::Exception::fromMessage("Media::ResourceBuffer::copyFromRGBA",
                                             "already allocated resource buffer.", nullptr);
    }
    if (f != 28 && f != 87) {
        throw System::Exception::fromMessage("Media::ResourceBuffer::copyFromRGBA", "invalid pixel format.", nullptr);
    }
    format = f;
    width = w;
    height = h;
    // Both accepted formats take four bytes a pixel, so a row 640 pixels wide has a pitch of 2560
    // bytes.
    createTexture2D(pixels, w * 4);
}

}  // namespace Media
