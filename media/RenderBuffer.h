#pragma once
// Media::RenderBuffer: the frame that output effects draw into, with the auxiliary buffers of the 3-D
// passes (depth, transparency, normals), the frame's light sources and their shadow maps, and the copies
// and read-backs of the frame. Everything but the frame texture is made only when a pass first asks for
// it, so a frame without 3-D objects allocates none of it.
//
// Built in place by the renderer; used on the drawing thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/ResourceBuffer.h"
#include "platform/gpu/Resources.h"

namespace Media {

class Direct3DService;
class ImageBuffer;
class PixelShader;

// One light of a frame, as the lighting shader reads it (48 bytes).
struct LightSource {
    std::int32_t type = 0;
    float pos[3] = {0, 0, 0};
    float col[4] = {0, 0, 0, 0};
    float range = 0;
    float depth = 0;
    float dummy[2] = {0, 0};
};
static_assert(sizeof(LightSource) == 48);

class RenderBuffer {
public:
    // A frame in the service's pixel format and frame sample description, 0 × 0 until createTexture2D.
    RenderBuffer();
    // A frame of another format (read-back targets), one sample.
    explicit RenderBuffer(std::uint32_t format);
    ~RenderBuffer();
    RenderBuffer(const RenderBuffer&) = delete;
    RenderBuffer& operator=(const RenderBuffer&) = delete;

    // Gives the frame its size and texture; nothing when it already has a texture of that size. With
    // overwritten the caller writes every pixel before reading any, and the texture may reuse released
    // storage (contents undefined until then).
    void createTexture2D(std::uint32_t width, std::uint32_t height, bool overwritten = false);
    const std::shared_ptr<Platform::Gpu::RenderTargetView>& createRenderTargetView();
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& createShaderResourceView();
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& createUnorderedAccessView();
    void releaseTexture();

    // The auxiliary buffers, made at the frame's size and cleared on first call.
    ResourceBuffer* getDepthBuffer();              // R32_FLOAT, 0
    ResourceBuffer* getTransparentBuffer();        // the frame's format, (0, 0, 0, 0)
    ResourceBuffer* getTransparentDepthBuffer();   // R32_FLOAT, 0
    ResourceBuffer* getNormalBuffer();             // R16G16B16A16_FLOAT, (0, 0, 0, -1)
    ResourceBuffer* getNormalTransparentBuffer();  // R16G16B16A16_FLOAT, (0, 0, 0, -1)
    // The shadow map of a light slot (a square R32G32_FLOAT of the service's shadow buffer size, cleared
    // to 1); the index must be below shadowMaps.size() ("invalid vector subscript" otherwise).
    ResourceBuffer* getShadowBuffer(std::size_t index);
    // Repeats the first clear of every auxiliary buffer and shadow map that exists; makes none.
    void clearAuxiliaryBuffers();

    // The image becomes the frame's content: its texture is taken over when the frame is single-sampled
    // and of the image's size and format (no copy), otherwise it is copied in (into a new texture when the
    // frame has handed its own over). The image is consumed.
    void takeContent(std::unique_ptr<ResourceBuffer> image);
    // The frame's texture moved into a new buffer, for a pass that replaces the whole frame and would
    // otherwise have to copy it first. The frame keeps its size but has no texture until takeContent or
    // createTexture2D gives it one. Null, and the frame unchanged, when the frame has no texture, is
    // multisampled or is not in the pixel format: those need copyToResource.
    std::unique_ptr<ResourceBuffer> handOverTexture();
    // A new buffer of the frame's size in the pixel format, filled from the frame (a copy when
    // usePlainCopy is set, otherwise a draw through built-in pixel shader 14, which makes alpha 1).
    std::unique_ptr<ResourceBuffer> copyToResource(bool usePlainCopy);
    // The frame read back into a new image of its size and format; the image's pitch is the read pitch.
    std::shared_ptr<ImageBuffer> copyToImage();
    // The frame (R = Y, G = U, B = V, 8 bits each) packed into a YUY2 image.
    std::shared_ptr<ImageBuffer> copyToImageYUY2();
    // The frame converted into an image of another format. Formats 107 and 13 go through the YUV
    // conversion; any other is first drawn into a frame of that format: 88 through built-in pixel shader 14
    // (made opaque), 87 and 28 through shader 13 (premultiplication removed) when flag is set and
    // shader 15 (premultiplied, every channel clamped to alpha) when not, the others through the copy
    // shader 2. The blue-first formats 88 and 87 are drawn by the blue-first forms of those shaders into
    // an R8G8B8A8 frame instead, which holds the same bytes and reads back without reordering.
    std::shared_ptr<ImageBuffer> copyToImageFormat(std::uint32_t format, bool flag);
    // The pass of copyToImageFormat for the formats drawn through a shader: the shader and the format of
    // the frame it draws into. A null shader for the YUV formats 107 and 13.
    struct Conversion {
        PixelShader* shader = nullptr;
        std::uint32_t drawFormat = 0;
    };
    static Conversion conversionFor(Direct3DService& service, std::uint32_t format, bool flag);
    // A single-sampled texture of that format read through that context into a new image, whose pitch is a
    // staging texture's; null when the context cannot read it.
    static std::shared_ptr<ImageBuffer> readTexture(Platform::Gpu::DeviceContext& context,
                                                    const std::shared_ptr<Platform::Gpu::Texture2D>& texture,
                                                    std::uint32_t format, std::uint32_t width, std::uint32_t height);
    // Only for formats 28 and 87: width × 4 bytes a row, tightly packed, into destination.
    void copyToRGBA(void* destination);

    std::uint32_t getFormat() const { return format; }

    Direct3DService* service;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::uint32_t sampleCount = 1;
    std::uint32_t sampleQuality = 0;
    std::shared_ptr<Platform::Gpu::Texture2D> texture;
    std::shared_ptr<Platform::Gpu::RenderTargetView> renderTargetView;
    std::shared_ptr<Platform::Gpu::ShaderResourceView> shaderResourceView;
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> unorderedAccessView;
    std::unique_ptr<ResourceBuffer> depthBuffer;
    std::unique_ptr<ResourceBuffer> transparentBuffer;
    std::unique_ptr<ResourceBuffer> transparentDepthBuffer;
    std::unique_ptr<ResourceBuffer> normalBuffer;
    std::unique_ptr<ResourceBuffer> normalTransparentBuffer;
    std::vector<LightSource> lightSources;                    // at most the first 8 are used
    std::vector<std::unique_ptr<ResourceBuffer>> shadowMaps;  // one slot per light, null until first use
};

}  // namespace Media
