#pragma once
// Media::PixelShader: a pixel shader and the way one full-target quad is drawn with it, chosen from its
// input signature: exactly {SV_Position} draws the position quad, exactly {SV_Position, TEXCOORD} the
// position-and-texture-coordinate quad, anything else nothing (such shaders are bound explicitly, as the
// 3-D shaders are). The draw family binds in a fixed order: constants at b0, the target with a full-size
// viewport, sources at t0 and t1, the quad with the shader and states (compared with the service's
// bound-state cache first), and then unbinds the sources and the target so that the output of one pass can
// be the input of the next. Samplers are the caller's (pixel sampler 0 through the service's cache).
//
// Shaders are made on any thread; drawing and dispatching only on the drawing thread.

#include <cstddef>
#include <functional>
#include <memory>

#include "media/ConstantBufferCommon.h"
#include "media/ShaderBase.h"
#include "platform/gpu/Resources.h"

namespace Media {

class Direct3DService;
class ResourceBuffer;
class RenderBuffer;

class PixelShader : public ShaderBase, public ShaderCompile {
public:
    // (this shader, blend state or null, blend factor or null)
    using DrawCallback =
        std::function<void(PixelShader&, const std::shared_ptr<Platform::Gpu::BlendState>&, const float*)>;

    PixelShader();
    ~PixelShader() override;

    // Releases the current shader, makes the new one and chooses the draw callback from its signature.
    void loadFromMemory(const void* bytecode, std::size_t size);
    void compileFromMemory(const char* sourceName, const char* source, const char* entryPoint);
    void selectDrawFunction(const void* bytecode, std::size_t size);

    // The two callbacks a signature can choose.
    static void drawQuadPosition(PixelShader& shader, const std::shared_ptr<Platform::Gpu::BlendState>& blend,
                                 const float* factor);
    static void drawQuadPosUv(PixelShader& shader, const std::shared_ptr<Platform::Gpu::BlendState>& blend,
                              const float* factor);

    // The draw family. A null blend state means entry 4 of the blend list (blending off).
    void drawGenerate(ResourceBuffer& target, const ConstantBufferCommon& constants,
                      const std::shared_ptr<Platform::Gpu::BlendState>& blend);
    void draw(ResourceBuffer& target, ResourceBuffer& source, const ConstantBufferCommon& constants,
              const std::shared_ptr<Platform::Gpu::BlendState>& blend);
    void drawToRender(RenderBuffer& frame, ResourceBuffer& source, const ConstantBufferCommon& constants,
                      const std::shared_ptr<Platform::Gpu::BlendState>& blend);
    void drawToRenderBlendFactor(RenderBuffer& frame, ResourceBuffer& source,
                                 const std::shared_ptr<Platform::Gpu::BlendState>& blend, const float* factor);
    void drawNoConstant(ResourceBuffer& target, ResourceBuffer& source,
                        const std::shared_ptr<Platform::Gpu::BlendState>& blend);
    // As draw, over the rectangle of the target only (a position-quad shader, which sees the target's
    // own pixel positions); the pixels outside it keep what they hold.
    void drawRect(ResourceBuffer& target, ResourceBuffer& source, const ConstantBufferCommon& constants,
                  const std::shared_ptr<Platform::Gpu::BlendState>& blend, const Platform::Gpu::Viewport& rect);
    // Into an image with a blend state that weighs by the blend factor (four floats).
    void drawBlendFactor(ResourceBuffer& target, ResourceBuffer& source,
                         const std::shared_ptr<Platform::Gpu::BlendState>& blend, const float* factor);
    void drawToRenderNoConstant(RenderBuffer& frame, ResourceBuffer& source);
    void draw2(ResourceBuffer& target, ResourceBuffer& source0, ResourceBuffer& source1,
               const std::shared_ptr<Platform::Gpu::BlendState>& blend);
    void draw2ToRender(RenderBuffer& frame, ResourceBuffer& source0, ResourceBuffer& source1,
                       const std::shared_ptr<Platform::Gpu::BlendState>& blend);
    void drawViewToRender(RenderBuffer& frame, const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view,
                          const std::shared_ptr<Platform::Gpu::BlendState>& blend);
    void drawViews2ToRender(RenderBuffer& frame, const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view0,
                            const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view1,
                            const std::shared_ptr<Platform::Gpu::BlendState>& blend);
    void drawRenderToResource(ResourceBuffer& target, RenderBuffer& frame);
    void drawRenderToResourceConstant(ResourceBuffer& target, RenderBuffer& frame,
                                      const ConstantBufferCommon& constants);

    Direct3DService* service;
    std::shared_ptr<Platform::Gpu::PixelShader> shader;
    DrawCallback drawCallback;
    // The full-target quad that drawCallback draws (None for shaders bound explicitly).
    enum class Quad { None, Position, PositionUv };
    Quad quad = Quad::None;

private:
    void drawWith(ResourceBuffer* target, RenderBuffer* frame,
                  const std::shared_ptr<Platform::Gpu::ShaderResourceView>& source0,
                  const std::shared_ptr<Platform::Gpu::ShaderResourceView>& source1,
                  const std::shared_ptr<Platform::Gpu::BlendState>& blend, const float* factor,
                  const std::shared_ptr<Platform::Gpu::Buffer>* constantBuffer,
                  const Platform::Gpu::Viewport* rect = nullptr);
};

}  // namespace Media
