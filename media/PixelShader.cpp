/*
 * Holds one pixel shader and runs it as passes over a target, drawing a full-target quad. A load
 * makes the device shader and then reads its input signature to choose which quad to draw. The
 * draw methods differ only in what they hand to drawWith: target, sources, constants, blend and
 * factor. drawWith binds these, calls the chosen drawCallback and unbinds the views and the target
 * again. The service's record of the bound pixel shader is shared state, so this class clears its
 * own entry when its shader is replaced or destroyed.
 */
#include "media/PixelShader.h"

#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/PassProfile.h"
#include "system/Exception.h"

namespace Media {

namespace {

void drawQuad(PixelShader& shader, const Direct3DService::FullTargetQuad& quad,
              const std::shared_ptr<Platform::Gpu::BlendState>& blend, const float* factor) {
    Direct3DService& d3d = *shader.service;
    d3d.bindRasterizerState(d3d.defaultRasterizerState());
    // A null blend selects the default blend state, so callers without a blend of their own can
    // pass nullptr. The factor is handed on as it is, null included.
    d3d.bindBlendState(blend ? blend : d3d.defaultBlendState(), factor);
    if (!quad.shader) {
        throw System::Exception::fromMessage("Media::PixelShader::drawQuad", "full-target quad not set.", nullptr);
    }
    d3d.bindVertexShader(quad.owner, quad.shader, quad.layout);
    // The object's address goes along as the key of the binding; it is what the destructor and
    // loadFromMemory compare with bound.pixelShader.
    d3d.bindPixelShader(&shader, shader.shader);
    d3d.drawBuffer(quad.vertices, quad.stride, quad.count, quad.topology);
}

// Serves two purposes: as an argument it means "no source", and its address is what clears a slot,
// since setShaderResources takes a pointer to a view.
const std::shared_ptr<Platform::Gpu::ShaderResourceView> kNoView;

}  // namespace

// The callback starts as a function that draws nothing, so a pass before a load, or with a
// signature that matches neither quad, still has something to call.
PixelShader::PixelShader()
    : service(&Direct3DService::Get()),
      drawCallback([](PixelShader&, const std::shared_ptr<Platform::Gpu::BlendState>&, const float*) {}) {}

PixelShader::~PixelShader() {
    // The cache compares objects by address: a later shader made at this address must not pass for bound.
    if (Direct3DService* d3d = Direct3DService::instance()) {
        if (d3d->bound.pixelShader == this) d3d->bound.pixelShader = nullptr;
    }
}

void PixelShader::loadFromMemory(const void* bytecode, std::size_t size) {
    // The old shader is let go before the new one is made, so a failed load does not go on drawing
    // with it.
    shader.reset();
    // The address stays the same while the shader behind it changes; a kept entry would make the
    // new shader pass for already bound.
    if (service->bound.pixelShader == this) service->bound.pixelShader = nullptr;
    const Platform::Gpu::HResult hr = service->device->createPixelShader(bytecode, size, &shader);
    if (Platform::Gpu::failed(hr)) {
        throw System::Exception::fromHResult("Direct3D.device->CreatePixelShader", "Media::PixelShader::loadFromMemory",
                                             hr);
    }
    selectDrawFunction(bytecode, size);
}

void PixelShader::compileFromMemory(const char* sourceName, const char* source, const char* entryPoint) {
    const ShaderBlob blob = ShaderCompile::compileFromMemory(sourceName, source, entryPoint, "ps_5_0");
    // The blob counts 32-bit words and loadFromMemory takes bytes: 250 words are 1000 bytes.
    loadFromMemory(blob.data(), blob.size() * sizeof(std::uint32_t));
}

// Matches the whole input list by count, order, name and float type. SV_Position alone takes the
// position quad, SV_Position followed by TEXCOORD the one with coordinates; the same two in
// reverse order, or with a third input, match neither.
void PixelShader::selectDrawFunction(const void* bytecode, std::size_t size) {
    const Platform::Gpu::ShaderReflection reflection = getShaderReflection(bytecode, size);
    const auto& in = reflection.inputs;
    auto is = [](const Platform::Gpu::SignatureParameter& p, const char* name) {
        return p.semanticName == name && p.componentType == Platform::Gpu::ComponentType::Float32;
    };
    // quad names what drawCallback draws, so a signature that changes nothing leaves it as it is.
    if (in.size() == 1 && is(in[0], "SV_Position")) {
        drawCallback = &PixelShader::drawQuadPosition;
        quad = Quad::Position;
    } else if (in.size() == 2 && is(in[0], "SV_Position") && is(in[1], "TEXCOORD")) {
        drawCallback = &PixelShader::drawQuadPosUv;
        quad = Quad::PositionUv;
    }
}

void PixelShader::drawQuadPosition(PixelShader& shader, const std::shared_ptr<Platform::Gpu::BlendState>& blend,
                                   const float* factor) {
    // The quad is looked up at draw time, not at load, so a shader may be loaded before the
    // service's quads are set.
    drawQuad(shader, shader.service->positionQuad, blend, factor);
}

void PixelShader::drawQuadPosUv(PixelShader& shader, const std::shared_ptr<Platform::Gpu::BlendState>& blend,
                                const float* factor) {
    drawQuad(shader, shader.service->positionUvQuad, blend, factor);
}

// Exactly one of target and frame is meant to be given: target wins when both are, and frame is
// dereferenced when target is null. Null sources, constants and rect skip their step.
void PixelShader::drawWith(ResourceBuffer* target, RenderBuffer* frame,
                           const std::shared_ptr<Platform::Gpu::ShaderResourceView>& source0,
                           const std::shared_ptr<Platform::Gpu::ShaderResourceView>& source1,
                           const std::shared_ptr<Platform::Gpu::BlendState>& blend, const float* factor,
                           const std::shared_ptr<Platform::Gpu::Buffer>* constantBuffer,
                           const Platform::Gpu::Viewport* rect) {
    Platform::Gpu::DeviceContext& context = *service->context;
    const Platform::Gpu::PassScope scope(context, "pixel pass");
    // Without a buffer, slot 0 is not touched and keeps what was bound there before.
    if (constantBuffer) context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, constantBuffer);
    if (target) {
        service->setResourceRenderTarget(*target);
    } else {
        service->setRenderTarget(*frame);
    }
    // Comes after the target is set, so that rect is the last viewport given before the quad is
    // drawn.
    if (rect) context.setViewports(1, rect);
    if (source0) context.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, 1, &source0);
    if (source1) context.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 1, 1, &source1);
    drawCallback(*this, blend, factor);
    // A resource cannot be read and written in one pass. Clearing the slots lets the next pass
    // draw into what this one read, as in A to B and then B to A; only slots filled above are
    // cleared.
    if (source0) context.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, 1, &kNoView);
    if (source1) context.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 1, 1, &kNoView);
    // The other half of that rule: the target just written is released, so the next pass can read
    // it as a source.
    context.setRenderTargets(0, nullptr);
}

// No source is bound: the picture comes from the constants and the pixel position or coordinates
// alone.
void PixelShader::drawGenerate(ResourceBuffer& target, const ConstantBufferCommon& constants,
                               const std::shared_ptr<Platform::Gpu::BlendState>& blend) {
    drawWith(&target, nullptr, kNoView, kNoView, blend, nullptr, &constants.buffer);
}

void PixelShader::draw(ResourceBuffer& target, ResourceBuffer& source, const ConstantBufferCommon& constants,
                       const std::shared_ptr<Platform::Gpu::BlendState>& blend) {
    drawWith(&target, nullptr, source.createShaderResourceView(), kNoView, blend, nullptr, &constants.buffer);
}

void PixelShader::drawToRender(RenderBuffer& frame, ResourceBuffer& source, const ConstantBufferCommon& constants,
                               const std::shared_ptr<Platform::Gpu::BlendState>& blend) {
    drawWith(nullptr, &frame, source.createShaderResourceView(), kNoView, blend, nullptr, &constants.buffer);
}

// For blend states that use a constant factor; the factor reaches the blend state, not the shader,
// and no constant buffer is bound.
void PixelShader::drawBlendFactor(ResourceBuffer& target, ResourceBuffer& source,
                                  const std::shared_ptr<Platform::Gpu::BlendState>& blend, const float* factor) {
    drawWith(&target, nullptr, source.createShaderResourceView(), kNoView, blend, factor, nullptr);
}

void PixelShader::drawToRenderBlendFactor(RenderBuffer& frame, ResourceBuffer& source,
                                          const std::shared_ptr<Platform::Gpu::BlendState>& blend,
                                          const float* factor) {
    drawWith(nullptr, &frame, source.createShaderResourceView(), kNoView, blend, factor, nullptr);
}

// rect takes effect only for a shader that reads the position alone; with any other the pass
// covers the whole target. SV_Position counts target pixels, so narrowing the viewport changes
// which pixels are drawn but not what they read: with rect starting at x = 100, the first column
// still sees 100.5.
void PixelShader::drawRect(ResourceBuffer& target, ResourceBuffer& source, const ConstantBufferCommon& constants,
                           const std::shared_ptr<Platform::Gpu::BlendState>& blend,
                           const Platform::Gpu::Viewport& rect) {
    // A quad with texture coordinates would stretch them over the rectangle.
    drawWith(&target, nullptr, source.createShaderResourceView(), kNoView, blend, nullptr, &constants.buffer,
             quad == Quad::Position ? &rect : nullptr);
}

void PixelShader::drawNoConstant(ResourceBuffer& target, ResourceBuffer& source,
                                 const std::shared_ptr<Platform::Gpu::BlendState>& blend) {
    drawWith(&target, nullptr, source.createShaderResourceView(), kNoView, blend, nullptr, nullptr);
}

// The null blend becomes the default blend state in drawQuad.
void PixelShader::drawToRenderNoConstant(RenderBuffer& frame, ResourceBuffer& source) {
    drawWith(nullptr, &frame, source.createShaderResourceView(), kNoView, nullptr, nullptr, nullptr);
}

// source0 goes to texture slot 0 and source1 to slot 1, so their order must match the shader's
// registers.
void PixelShader::draw2(ResourceBuffer& target, ResourceBuffer& source0, ResourceBuffer& source1,
                        const std::shared_ptr<Platform::Gpu::BlendState>& blend) {
    drawWith(&target, nullptr, source0.createShaderResourceView(), source1.createShaderResourceView(), blend, nullptr,
             nullptr);
}

void PixelShader::draw2ToRender(RenderBuffer& frame, ResourceBuffer& source0, ResourceBuffer& source1,
                                const std::shared_ptr<Platform::Gpu::BlendState>& blend) {
    drawWith(nullptr, &frame, source0.createShaderResourceView(), source1.createShaderResourceView(), blend, nullptr,
             nullptr);
}

// Takes a ready view instead of a ResourceBuffer; a null one leaves slot 0 as it is and the quad
// is still drawn.
void PixelShader::drawViewToRender(RenderBuffer& frame, const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view,
                                   const std::shared_ptr<Platform::Gpu::BlendState>& blend) {
    drawWith(nullptr, &frame, view, kNoView, blend, nullptr, nullptr);
}

void PixelShader::drawViews2ToRender(RenderBuffer& frame,
                                     const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view0,
                                     const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view1,
                                     const std::shared_ptr<Platform::Gpu::BlendState>& blend) {
    drawWith(nullptr, &frame, view0, view1, blend, nullptr, nullptr);
}

// The opposite direction to the drawToRender methods: the frame is the source here, so it must not
// be the resource behind target.
void PixelShader::drawRenderToResource(ResourceBuffer& target, RenderBuffer& frame) {
    drawWith(&target, nullptr, frame.createShaderResourceView(), kNoView, nullptr, nullptr, nullptr);
}

void PixelShader::drawRenderToResourceConstant(ResourceBuffer& target, RenderBuffer& frame,
                                               const ConstantBufferCommon& constants) {
    drawWith(&target, nullptr, frame.createShaderResourceView(), kNoView, nullptr, nullptr, &constants.buffer);
}

}  // namespace Media
