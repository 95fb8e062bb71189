#pragma once
// Media::ResourceBuffer: the texture that effects draw from and into. Passes own it through unique_ptr,
// caches through shared_ptr. The texture has one mip, one slice and one sample; its views are made when
// first needed. Formats the effects draw into (the service's pixel and mask formats, R32_FLOAT,
// R32G32_FLOAT) can be render targets and unordered-access views; every other format can only be read,
// and asking it for such a view throws.
//
// Created on any thread; clears, copies and view use run on the drawing thread.

#include <cstdint>
#include <memory>

#include "platform/gpu/Resources.h"

namespace Media {

class Direct3DService;
class ImageBuffer;
struct ConvertOptions;
struct Surface;

class ResourceBuffer {
public:
    static constexpr std::uint32_t kMaxSize = 16384;

    // A buffer in the service's pixel format. 0 × 0 makes no texture; otherwise each side is cut to 16384.
    ResourceBuffer(std::uint32_t width, std::uint32_t height);
    ResourceBuffer(std::uint32_t width, std::uint32_t height, std::uint32_t format);
    // A buffer in the pixel format whose every pixel the caller writes before anything reads it (a pass's
    // output, a copy's target): its texture may reuse the storage of one released earlier, so its
    // contents start undefined (storage is reused on the drawing thread only).
    static std::unique_ptr<ResourceBuffer> makeOverwritten(std::uint32_t width, std::uint32_t height);
    // A buffer in the pixel format made from an image: uploaded as it is when the image is in the pixel
    // format, otherwise converted (Media::ResourceConvert) with the options.
    ResourceBuffer(const ImageBuffer& image, const ConvertOptions& options);
    ~ResourceBuffer();
    ResourceBuffer(const ResourceBuffer&) = delete;
    ResourceBuffer& operator=(const ResourceBuffer&) = delete;

    // Takes size and format from the image (YUY2, 107, becomes G8R8_G8B8_UNORM, 69, which has the same
    // memory layout) and makes the texture from its rows. The size is not cut.
    void uploadImage(const ImageBuffer& image);

    // overwritten: the caller writes every pixel before reading any (see makeOverwritten).
    void createTexture2D(const void* initialData, std::uint32_t rowPitch = 0, bool overwritten = false);
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& createShaderResourceView();
    const std::shared_ptr<Platform::Gpu::RenderTargetView>& createRenderTargetView();
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& createUnorderedAccessView();
    // A 2-D drawing surface of this buffer's size on the shared drawing context (media/Surface.h). A
    // format that can not be drawn into, or a failed surface, throws.
    Surface getSurface();
    // Releases the views and the texture.
    void release();

    void clear(const float color[4]);
    // Clears [left, right) × [top, bottom); nothing when the rectangle is empty.
    void clearRect(const float color[4], std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // Copies the box (x, y)-(x + width, y + height) of the source to (0, 0) of this buffer, when this
    // buffer's width is at most x + width and its height at most y + height (callers make it exactly
    // width × height).
    void copyRegionFrom(ResourceBuffer& source, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                        std::uint32_t height);
    // A copy of the same size in the pixel format.
    std::unique_ptr<ResourceBuffer> clone();
    // A buffer that draws from the source's texture, with no copy, until something writes into it: the
    // first write (a view to draw or compute into, a surface, a clear, a copy into it, the texture taken by
    // a frame) gives it a texture of its own with the source's pixels first. For an image whose holder
    // (a cache) never writes into it again. Null for a null source.
    static std::unique_ptr<ResourceBuffer> sharing(const std::shared_ptr<ResourceBuffer>& source);
    // True while the texture is the source's of sharing.
    bool sharesTexture() const { return sharedTexture_; }
    // Gives a buffer that shares a texture a copy of its own; nothing for one that owns its texture. Code that
    // writes through `texture` itself calls this first (the buffer's own writes do).
    void ownTexture();
    // A buffer of the new size, transparent black, with this one copied so that its top-left corner lands
    // at (x, y); whatever falls outside the new buffer is cut off.
    std::unique_ptr<ResourceBuffer> createResized(std::uint32_t newWidth, std::uint32_t newHeight, std::int32_t x,
                                                  std::int32_t y);
    // Only for an empty buffer and formats 28 and 87: makes the texture from tightly packed rows.
    void copyFromRGBA(std::uint32_t format, const void* pixels, std::uint32_t width, std::uint32_t height);

    std::uint32_t getFormat() const { return format; }
    bool empty() const { return !texture; }

    Direct3DService* service;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::shared_ptr<Platform::Gpu::Texture2D> texture;
    std::shared_ptr<Platform::Gpu::RenderTargetView> renderTargetView;
    std::shared_ptr<Platform::Gpu::ShaderResourceView> shaderResourceView;
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> unorderedAccessView;

private:
    std::uint32_t bindFlags() const;

    bool sharedTexture_ = false;
};

}  // namespace Media
