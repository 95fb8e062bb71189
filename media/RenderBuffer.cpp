/*
 * Holds one frame's texture with its views and side buffers, and moves the frame's pixels to other
 * buffers and into CPU images. createTexture2D comes first, because the views, side buffers,
 * copies and read-backs rely on the size and texture it sets. Sample count and format then decide
 * the route: multisampled frames are resolved rather than sampled by a shader, and a texture
 * changes owner without a copy only in the service's pixel format. A pass replacing the whole
 * frame takes the texture with handOverTexture and returns its result through takeContent.
 * Read-backs either read the texture directly or go through a staging copy.
 */
#include "media/RenderBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "media/CpuAccessBuffer.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/PixelShader.h"
#include "media/ResourceConvert.h"
#include "media/TextureViews.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "platform/gpu/PassProfile.h"
#include "system/Exception.h"

namespace Media {

namespace {

constexpr std::uint32_t kR32Float = 41;
constexpr std::uint32_t kR32G32Float = 16;
constexpr std::uint32_t kHalfFloat = 10;
constexpr float kZero[4] = {0, 0, 0, 0};
// Clear value of the normal buffers: a zero vector with -1 in the fourth channel, which sets
// untouched pixels apart from those cleared to plain zero.
constexpr float kNoNormal[4] = {0, 0, 0, -1};
constexpr float kOne[4] = {1, 1, 1, 1};
// Rows of a staging texture start at multiples of this (the layer's alignment): read-backs keep it.
constexpr std::uint32_t kStagingPitchAlignment = 256;
// Bytes of a frame read back at a time.
constexpr std::uint32_t kReadBandBytes = 256 * 1024;

// Makes a side buffer and gives it its starting value at once, so the getters never return
// undefined contents. The flag picks the clear route: unordered access for the depth and shadow
// buffers, the buffer's own clear for colour and normals. clearAuxiliaryBuffers uses the same
// route and value for each.
std::unique_ptr<ResourceBuffer> makeCleared(std::uint32_t w, std::uint32_t h, std::uint32_t format, const float* color,
                                            bool throughUnorderedAccess) {
    auto buffer = std::make_unique<ResourceBuffer>(w, h, format);
    if (throughUnorderedAccess) {
        Direct3DService::Get().context->clearUnorderedAccessViewFloat(buffer->createUnorderedAccessView(), color);
    } else {
        buffer->clear(color);
    }
    return buffer;
}

}  // namespace

RenderBuffer::RenderBuffer() : RenderBuffer(Direct3DService::Get().pixelFormat) {
    // The delegated constructor leaves one sample; only a frame made without an explicit format
    // takes on the service's sample description.
    sampleCount = service->frameSampleDesc.count;
    sampleQuality = service->frameSampleDesc.quality;
}

RenderBuffer::RenderBuffer(std::uint32_t f) : service(&Direct3DService::Get()), format(f) {}

RenderBuffer::~RenderBuffer() {
    releaseTexture();
    depthBuffer.reset();
    transparentBuffer.reset();
    transparentDepthBuffer.reset();
    normalBuffer.reset();
    normalTransparentBuffer.reset();
    lightSources.clear();
    shadowMaps.clear();
}

void RenderBuffer::createTexture2D(std::uint32_t w, std::uint32_t h, bool overwritten) {
    // A frame whose last creation failed has no texture: it is made again even at the same size.
    if (w == width && h == height && (texture || (w == 0 && h == 0))) return;
    // The old texture goes before the new size is stored. If creation then fails, the frame has
    // the new size but no texture, which the test above recognises on the next call.
    releaseTexture();
    const Platform::Gpu::PassScope scope(*service->context, "texture create");
    width = w;
    height = h;
    Platform::Gpu::Texture2DDesc desc;
    desc.width = w;
    desc.height = h;
    desc.format = static_cast<Platform::Gpu::Format>(format);
    desc.sampleDesc.count = sampleCount;
    desc.sampleDesc.quality = sampleQuality;
    // Undefined contents are accepted only on the caller's promise to write every pixel, and only
    // for a single-sampled texture.
    if (overwritten && sampleCount == 1) desc.miscFlags = Platform::Gpu::Misc::ContentsUndefined;
    if (sampleCount != 1) {
        // A multisampled frame can only be drawn into. Reading it in a shader takes a resolve
        // first, as copyToResource does.
        desc.bindFlags = Platform::Gpu::Bind::RenderTarget;
    } else {
        desc.bindFlags = Platform::Gpu::Bind::RenderTarget | Platform::Gpu::Bind::ShaderResource;
        // Unordered access is added for the service's pixel format alone, which is why takeContent
        // and handOverTexture insist on that format: the exchanged textures then have matching
        // bindings.
        if (format == service->pixelFormat) desc.bindFlags |= Platform::Gpu::Bind::UnorderedAccess;
    }
    const Platform::Gpu::HResult hr = service->device->createTexture2D(desc, nullptr, &texture);
    if (Platform::Gpu::failed(hr)) {
        throw System::Exception::fromHResult("Direct3D.device->CreateTexture2D", "Media::RenderBuffer::createTexture2D",
                                             hr);
    }
}

const std::shared_ptr<Platform::Gpu::RenderTargetView>& RenderBuffer::createRenderTargetView() {
    // The view dimension has to agree with the texture's sample count, or the view would not fit
    // the texture.
    return TextureViews::renderTarget(
        *service->device, texture, format,
        sampleCount == 1 ? Platform::Gpu::ViewDimension::Texture2D : Platform::Gpu::ViewDimension::Texture2DMS,
        renderTargetView, "Media::RenderBuffer::createRenderTargetView");
}

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& RenderBuffer::createShaderResourceView() {
    return TextureViews::shaderResource(*service->device, texture, format, shaderResourceView,
                                        "Media::RenderBuffer::createShaderResourceView");
}

const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& RenderBuffer::createUnorderedAccessView() {
    return TextureViews::unorderedAccess(*service->device, texture, format, unorderedAccessView,
                                         "Media::RenderBuffer::createUnorderedAccessView");
}

// The views refer to this particular texture, so they are dropped with it. One left behind would
// keep the old texture alive and show it after a new one is put in place.
void RenderBuffer::releaseTexture() {
    unorderedAccessView.reset();
    shaderResourceView.reset();
    renderTargetView.reset();
    texture.reset();
}

// Like the getters below, this clears only when it makes the buffer; later calls return the
// contents as earlier passes left them. The size is the frame's at the first call, and the frame
// keeps ownership.
ResourceBuffer* RenderBuffer::getDepthBuffer() {
    if (!depthBuffer) depthBuffer = makeCleared(width, height, kR32Float, kZero, true);
    return depthBuffer.get();
}

ResourceBuffer* RenderBuffer::getTransparentBuffer() {
    if (!transparentBuffer) transparentBuffer = makeCleared(width, height, format, kZero, false);
    return transparentBuffer.get();
}

ResourceBuffer* RenderBuffer::getTransparentDepthBuffer() {
    if (!transparentDepthBuffer) transparentDepthBuffer = makeCleared(width, height, kR32Float, kZero, true);
    return transparentDepthBuffer.get();
}

ResourceBuffer* RenderBuffer::getNormalBuffer() {
    if (!normalBuffer) normalBuffer = makeCleared(width, height, kHalfFloat, kNoNormal, false);
    return normalBuffer.get();
}

ResourceBuffer* RenderBuffer::getNormalTransparentBuffer() {
    if (!normalTransparentBuffer) normalTransparentBuffer = makeCleared(width, height, kHalfFloat, kNoNormal, false);
    return normalTransparentBuffer.get();
}

ResourceBuffer* RenderBuffer::getShadowBuffer(std::size_t index) {
    // Nothing here grows shadowMaps, so its slots must exist beforehand: with two slots, index 1
    // is valid and index 2 throws.
    if (index >= shadowMaps.size()) throw std::out_of_range("invalid vector subscript");
    std::unique_ptr<ResourceBuffer>& slot = shadowMaps[index];
    if (!slot) {
        // The edge comes from the service and not from the frame, so the map is square whatever
        // the frame's shape.
        const std::uint32_t edge = service->shadowBufferSize;
        slot = makeCleared(edge, edge, kR32G32Float, kOne, true);
    }
    return slot.get();
}

// Resets the contents but keeps the allocations. A buffer not yet made needs nothing, since its
// getter clears it on creation.
void RenderBuffer::clearAuxiliaryBuffers() {
    Platform::Gpu::DeviceContext& context = *service->context;
    if (depthBuffer) context.clearUnorderedAccessViewFloat(depthBuffer->createUnorderedAccessView(), kZero);
    if (transparentBuffer) transparentBuffer->clear(kZero);
    if (transparentDepthBuffer) {
        context.clearUnorderedAccessViewFloat(transparentDepthBuffer->createUnorderedAccessView(), kZero);
    }
    if (normalBuffer) normalBuffer->clear(kNoNormal);
    if (normalTransparentBuffer) normalTransparentBuffer->clear(kNoNormal);
    for (auto& map : shadowMaps) {
        if (map) context.clearUnorderedAccessViewFloat(map->createUnorderedAccessView(), kOne);
    }
}

void RenderBuffer::takeContent(std::unique_ptr<ResourceBuffer> image) {
    // An empty image leaves the frame's content as it was.
    if (!image || !image->texture) return;
    // A texture still shared with its source is not this frame's to take.
    if (sampleCount == 1 && image->width == width && image->height == height && image->format == format &&
        format == service->pixelFormat && !image->sharesTexture()) {
        // The same bindings as a frame of the pixel format: render target, shader resource, unordered access.
        releaseTexture();
        // Moving the texture out before the image is released leaves the frame as its holder.
        texture = std::move(image->texture);
        image->release();
        return;
    }
    // The texture is missing after handOverTexture. The copy below fills the whole new one, so its
    // contents may start undefined.
    if (!texture) createTexture2D(width, height, true);
    const Platform::Gpu::PassScope scope(*service->context, "copy");
    service->context->copyResource(texture, image->texture);
}

std::unique_ptr<ResourceBuffer> RenderBuffer::handOverTexture() {
    if (!texture || sampleCount != 1 || format != service->pixelFormat) return nullptr;
    // An empty buffer that takes the texture: a buffer of the pixel format has the frame's bindings.
    auto image = std::make_unique<ResourceBuffer>(0, 0);
    // The size is set by hand because the buffer was made empty to avoid allocating a texture that
    // would be replaced at once.
    image->width = width;
    image->height = height;
    image->texture = std::move(texture);
    // The texture has already been moved out; this call drops the frame's views, which would still
    // refer to it.
    releaseTexture();
    return image;
}

std::unique_ptr<ResourceBuffer> RenderBuffer::copyToResource(bool usePlainCopy) {
    // Every pixel is written below unless a copy between different formats drops out.
    const bool written = format == service->pixelFormat || (sampleCount == 1 && !usePlainCopy);
    auto copy =
        written ? ResourceBuffer::makeOverwritten(width, height) : std::make_unique<ResourceBuffer>(width, height);
    const Platform::Gpu::PassScope scope(*service->context, "frame copy");
    // The resolve comes before the test of usePlainCopy: a multisampled frame has no shader
    // binding to draw from, so the flag has no effect on it and the pass that makes alpha 1 does
    // not run.
    if (sampleCount != 1) {
        service->context->resolveSubresource(copy->texture, 0, texture, 0,
                                             static_cast<Platform::Gpu::Format>(service->pixelFormat));
    } else if (usePlainCopy) {
        service->context->copyResource(copy->texture, texture);
    } else {
        service->builtinPixelShader(14).drawRenderToResource(*copy, *this);
    }
    return copy;
}

// Uses the given context and no member of a frame, so a caller can read a texture without the
// RenderBuffer that made it.
std::shared_ptr<ImageBuffer> RenderBuffer::readTexture(Platform::Gpu::DeviceContext& context,
                                                       const std::shared_ptr<Platform::Gpu::Texture2D>& texture,
                                                       std::uint32_t format, std::uint32_t width,
                                                       std::uint32_t height) {
    // Straight into the image, with the pitch a staging texture has.
    std::shared_ptr<ImageBuffer> image = ImageBuffer::makeShared(format, width, height);
    // Rounds up to the next multiple of 256: a pitch of 400 becomes 512, while 512 stays. The
    // first image serves to learn the unpadded pitch and is replaced if that is not aligned.
    const std::uint32_t pitch =
        (image->pitch + kStagingPitchAlignment - 1) / kStagingPitchAlignment * kStagingPitchAlignment;
    if (pitch != image->pitch) image = ImageBuffer::makeShared(format, width, height, pitch);
    // A band of rows at a time, so that a read on another thread holds the driver's texture lock (which the
    // drawing thread's texture calls take too) only briefly.
    const std::uint32_t band = std::max<std::uint32_t>(1, kReadBandBytes / std::max<std::uint32_t>(image->pitch, 1));
    // With a pitch of 7680 a band is 262144 / 7680 = 34 rows, so 1080 rows take 31 full bands and
    // a last one of 26. The inner maximum avoids division by zero; the outer keeps the step at one
    // row or more when a row exceeds the band size, as a step of zero would never end.
    for (std::uint32_t y = 0; y < height; y += band) {
        const std::uint32_t rows = std::min(band, height - y);
        // One failed band discards the whole image, so callers never get a partly filled one.
        if (Platform::Gpu::failed(context.readTextureRows(texture, y, rows, image->row(y), image->pitch)))
            return nullptr;
    }
    return image;
}

std::shared_ptr<ImageBuffer> RenderBuffer::copyToImage() {
    const Platform::Gpu::PassScope scope(*service->context, "read-back");
    if (sampleCount == 1) {
        // Null is not an error here: the staging copy below takes over.
        if (std::shared_ptr<ImageBuffer> image = readTexture(*service->context, texture, format, width, height)) {
            return image;
        }
    }
    CpuAccessBuffer staging(width, height, format);
    service->context->copyResource(staging.texture, texture);
    CpuAccessBuffer::Read read(staging);
    // Taking the mapped row pitch for the image lets a single memcpy carry all rows, padding
    // included.
    auto image = ImageBuffer::makeShared(format, width, height, read.rowPitch());
    std::memcpy(image->data(), read.data(), image->size);
    return image;
}

std::shared_ptr<ImageBuffer> RenderBuffer::copyToImageYUY2() {
    const Platform::Gpu::PassScope scope(*service->context, "read-back");
    CpuAccessBuffer staging(width, height, format);
    service->context->copyResource(staging.texture, texture);
    CpuAccessBuffer::Read read(staging);
    auto image = std::make_shared<ImageBuffer>(107);
    // No colours are converted here, so the frame must already hold YUV values. The row pitch is
    // passed because staging rows may be longer than their pixels.
    image->packYUY2(read.data(), width, height, read.rowPitch());
    return image;
}

RenderBuffer::Conversion RenderBuffer::conversionFor(Direct3DService& service, std::uint32_t target, bool flag) {
    // The null shader tells copyToImageFormat to use ResourceConvert instead of a draw.
    if (target == 107 || target == 13) return {};
    // The blue-first formats are drawn blue first into an R8G8B8A8 frame, whose rows then read back as they
    // are: the same bytes as a blue-first frame gives, without the read-back reordering every pixel.
    Shader::BuiltinShaderList* set = Shader::BuiltinShaderList::current();
    const bool blueFirst = set && (target == ImageFormat::kBGRX || target == ImageFormat::kBGRA);
    Conversion conversion;
    // Without a loaded shader set a blue-first target is drawn in its own format by the service's
    // shaders below. The flag matters only for formats with alpha; kBGRX ignores it on both
    // routes.
    conversion.drawFormat = blueFirst ? ImageFormat::kRGBA : target;
    if (blueFirst) {
        conversion.shader = target == ImageFormat::kBGRX ? &set->opaqueToBgrxShader
                            : flag                       ? &set->unpremultiplyToBgraShader
                                                         : &set->clampToBgraShader;
    } else if (target == ImageFormat::kBGRX) {
        conversion.shader = &service.builtinPixelShader(14);
    } else if (target == ImageFormat::kBGRA || target == ImageFormat::kRGBA) {
        conversion.shader = &service.builtinPixelShader(flag ? 13 : 15);
    } else {
        conversion.shader = &service.builtinPixelShader(2);
    }
    // The shader pointer is borrowed from the set or the service, so the result must not outlive
    // them.
    return conversion;
}

std::shared_ptr<ImageBuffer> RenderBuffer::copyToImageFormat(std::uint32_t target, bool flag) {
    const Platform::Gpu::PassScope scope(*service->context, "read-back conversion");
    const Conversion conversion = conversionFor(*service, target, flag);
    if (!conversion.shader) return ResourceConvert().convertToImage(*this, target);
    RenderBuffer converted(conversion.drawFormat);
    converted.createTexture2D(width, height, true);
    // The frame must be single-sampled, since its own shader view is the source. The null blend
    // state turns blending off, so the target receives the shader's output unchanged.
    conversion.shader->drawViewToRender(converted, createShaderResourceView(), nullptr);
    std::shared_ptr<ImageBuffer> image = converted.copyToImage();
    // A blue-first target was drawn into an RGBA frame, so the image still carries that format
    // although its bytes are already in the target's order. Only the label changes; for other
    // targets it is the same already.
    image->format = target;
    return image;
}

void RenderBuffer::copyToRGBA(void* destination) {
    // The row copy below assumes four bytes a pixel, which both accepted formats have. It swaps no
    // channels.
    if (format != 28 && format != 87) {
        throw System::Exception::fromMessage("Media::RenderBuffer::copyToRGBA", "invalid pixel format.", nullptr);
    }
    CpuAccessBuffer staging(width, height, format);
    service->context->copyResource(staging.texture, texture);
    CpuAccessBuffer::Read read(staging);
    auto* out = static_cast<std::uint8_t*>(destination);
    // Rows are copied singly because the staging pitch may include padding: at width 100 and a
    // pitch of 512, row 3 is read from byte 1536 and written at byte 1200. destination must have
    // room for width × height × 4 bytes. The casts make the offsets size_t before multiplying, so
    // they are not cut to 32 bits.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(out + static_cast<std::size_t>(y) * width * 4,
                    read.data() + static_cast<std::size_t>(y) * read.rowPitch(), static_cast<std::size_t>(width) * 4);
    }
}

}  // namespace Media
