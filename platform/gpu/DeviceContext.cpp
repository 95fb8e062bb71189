#include "platform/gpu/DeviceContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gpu/FormatTable.h"
#include "platform/gpu/GlContext.h"
#include "platform/gpu/Messages.h"
#include "platform/gpu/PixelRows.h"
#include "platform/gpu/ShaderProgram.h"

namespace Platform::Gpu {

namespace {

constexpr std::uint32_t kZeroBufferSize = 65536;

GLenum glBlend(Blend b) {
    switch (b) {
        case Blend::Zero:
            return GL_ZERO;
        case Blend::One:
            return GL_ONE;
        case Blend::SrcColor:
            return GL_SRC_COLOR;
        case Blend::InvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case Blend::SrcAlpha:
            return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case Blend::DestAlpha:
            return GL_DST_ALPHA;
        case Blend::InvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case Blend::DestColor:
            return GL_DST_COLOR;
        case Blend::InvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        case Blend::SrcAlphaSat:
            return GL_SRC_ALPHA_SATURATE;
        case Blend::BlendFactor:
            return GL_CONSTANT_COLOR;
        case Blend::InvBlendFactor:
            return GL_ONE_MINUS_CONSTANT_COLOR;
        case Blend::Src1Color:
            return GL_SRC1_COLOR;
        case Blend::InvSrc1Color:
            return GL_ONE_MINUS_SRC1_COLOR;
        case Blend::Src1Alpha:
            return GL_SRC1_ALPHA;
        case Blend::InvSrc1Alpha:
            return GL_ONE_MINUS_SRC1_ALPHA;
    }
    return GL_ONE;
}

GLenum glBlendOp(BlendOp op) {
    switch (op) {
        case BlendOp::Add:
            return GL_FUNC_ADD;
        case BlendOp::Subtract:
            return GL_FUNC_SUBTRACT;
        case BlendOp::RevSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min:
            return GL_MIN;
        case BlendOp::Max:
            return GL_MAX;
    }
    return GL_FUNC_ADD;
}

GLenum glTopology(PrimitiveTopology t) {
    switch (t) {
        case PrimitiveTopology::PointList:
            return GL_POINTS;
        case PrimitiveTopology::LineList:
            return GL_LINES;
        case PrimitiveTopology::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveTopology::TriangleList:
            return GL_TRIANGLES;
        case PrimitiveTopology::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case PrimitiveTopology::Undefined:
            break;
    }
    return 0;
}

Texture2D* textureOf(const std::shared_ptr<Resource>& r) {
    if (!r || r->dimension() != Resource::Dimension::Texture2D) return nullptr;
    return static_cast<Texture2D*>(r.get());
}

Buffer* bufferOf(const std::shared_ptr<Resource>& r) {
    if (!r || r->dimension() != Resource::Dimension::Buffer) return nullptr;
    return static_cast<Buffer*>(r.get());
}

std::size_t stageIndex(ShaderStage stage) { return static_cast<std::size_t>(stage); }

}  // namespace

DeviceContext::DeviceContext(std::shared_ptr<Detail::ContextManager> manager, bool orderedViews, bool drawing)
    : manager_(std::move(manager)), orderedViews_(orderedViews), drawing_(drawing) {}

DeviceContext::~DeviceContext() {
    manager_->release(Detail::GlObject::Texture, blackTexture_);
    manager_->release(Detail::GlObject::Sampler, defaultSampler_);
    manager_->release(Detail::GlObject::Buffer, zeroBuffer_);
}

Detail::ThreadState* DeviceContext::begin() {
    if (drawing_) manager_->setDrawingThread();
    Detail::ThreadState* s = manager_->makeCurrent();
    if (s) ensureDefaults();
    return s;
}

void DeviceContext::ensureDefaults() {
    if (blackTexture_) return;
    glCreateTextures(GL_TEXTURE_2D, 1, &blackTexture_);
    glTextureStorage2D(blackTexture_, 1, GL_RGBA8, 1, 1);
    const std::uint8_t black[4] = {0, 0, 0, 0};
    glTextureSubImage2D(blackTexture_, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, black);
    // An empty sampler slot samples like Direct3D's default state: linear, clamped.
    glCreateSamplers(1, &defaultSampler_);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    std::vector<std::uint8_t> zeros(kZeroBufferSize, 0);
    glCreateBuffers(1, &zeroBuffer_);
    glNamedBufferStorage(zeroBuffer_, kZeroBufferSize, zeros.data(), 0);
    blackSerial_ = Detail::nextSerial();
    defaultSamplerSerial_ = Detail::nextSerial();
    zeroSerial_ = Detail::nextSerial();
}

// --- state ---------------------------------------------------------------------------------------------

bool DeviceContext::isTarget(const Texture2D* texture) const {
    if (!texture) return false;
    for (const auto& t : targets_) {
        if (t && t->texture_.get() == texture) return true;
    }
    for (const auto& u : pixelUavs_) {
        if (u && u->texture_.get() == texture) return true;
    }
    for (const auto& u : computeUavs_) {
        if (u && u->texture_.get() == texture) return true;
    }
    return false;
}

void DeviceContext::unbindShaderResourcesOf(const Texture2D* texture) {
    if (!texture) return;
    for (StageState& stage : stages_) {
        for (auto& view : stage.views) {
            if (view && view->texture_.get() == texture) view.reset();
        }
    }
}

void DeviceContext::setRenderTargets(std::uint32_t count, const std::shared_ptr<RenderTargetView>* views) {
    ++counts_.setRenderTargets;
    for (std::uint32_t i = 0; i < kRenderTargetSlots; ++i) {
        targets_[i] = (views && i < count) ? views[i] : nullptr;
        if (targets_[i]) unbindShaderResourcesOf(targets_[i]->texture_.get());
    }
    for (auto& u : pixelUavs_) u.reset();
}

void DeviceContext::setRenderTargetsAndUnorderedAccessViews(std::uint32_t targetCount,
                                                            const std::shared_ptr<RenderTargetView>* targets,
                                                            std::uint32_t uavStart, std::uint32_t uavCount,
                                                            const std::shared_ptr<UnorderedAccessView>* uavs) {
    ++counts_.setRenderTargets;
    for (std::uint32_t i = 0; i < kRenderTargetSlots; ++i) {
        targets_[i] = (targets && i < targetCount) ? targets[i] : nullptr;
        if (targets_[i]) unbindShaderResourcesOf(targets_[i]->texture_.get());
    }
    for (std::uint32_t i = 0; i < kUnorderedAccessSlots; ++i) {
        const bool inRange = i >= uavStart && i < uavStart + uavCount;
        pixelUavs_[i] = (uavs && inRange) ? uavs[i - uavStart] : nullptr;
        if (pixelUavs_[i]) unbindShaderResourcesOf(pixelUavs_[i]->texture_.get());
    }
}

void DeviceContext::setBlendState(const std::shared_ptr<BlendState>& state, const float* factor, std::uint32_t) {
    ++counts_.setBlendState;
    blend_ = state;
    if (factor) {
        std::copy(factor, factor + 4, blendFactor_.begin());
    } else {
        blendFactor_ = {1, 1, 1, 1};
    }
}

void DeviceContext::setRasterizerState(const std::shared_ptr<RasterizerState>& state) {
    ++counts_.setRasterizerState;
    rasterizer_ = state;
}

void DeviceContext::setViewports(std::uint32_t count, const Viewport* viewports) {
    ++counts_.setViewports;
    hasViewport_ = count > 0 && viewports;
    if (hasViewport_) viewport_ = viewports[0];
}

void DeviceContext::setVertexShader(const std::shared_ptr<VertexShader>& shader) {
    ++counts_.setVertexShader;
    vertexShader_ = shader;
}

void DeviceContext::setPixelShader(const std::shared_ptr<PixelShader>& shader) {
    ++counts_.setPixelShader;
    pixelShader_ = shader;
}

void DeviceContext::setComputeShader(const std::shared_ptr<ComputeShader>& shader) {
    ++counts_.setComputeShader;
    computeShader_ = shader;
}

void DeviceContext::setShaderResources(ShaderStage stage, std::uint32_t start, std::uint32_t count,
                                       const std::shared_ptr<ShaderResourceView>* views) {
    ++counts_.setShaderResources;
    StageState& s = stages_[stageIndex(stage)];
    for (std::uint32_t i = 0; i < count && start + i < kShaderResourceSlots; ++i) {
        std::shared_ptr<ShaderResourceView> view = views ? views[i] : nullptr;
        // A texture that is being written cannot be read at the same time: Direct3D binds nothing then.
        if (view && isTarget(view->texture_.get())) view.reset();
        s.views[start + i] = std::move(view);
    }
}

void DeviceContext::setSamplers(ShaderStage stage, std::uint32_t start, std::uint32_t count,
                                const std::shared_ptr<SamplerState>* samplers) {
    ++counts_.setSamplers;
    StageState& s = stages_[stageIndex(stage)];
    for (std::uint32_t i = 0; i < count && start + i < kSamplerSlots; ++i)
        s.samplers[start + i] = samplers ? samplers[i] : nullptr;
}

void DeviceContext::setConstantBuffers(ShaderStage stage, std::uint32_t start, std::uint32_t count,
                                       const std::shared_ptr<Buffer>* buffers) {
    ++counts_.setConstantBuffers;
    StageState& s = stages_[stageIndex(stage)];
    for (std::uint32_t i = 0; i < count && start + i < kConstantBufferSlots; ++i) {
        s.constants[start + i] = buffers ? buffers[i] : nullptr;
    }
}

void DeviceContext::setComputeUnorderedAccessViews(std::uint32_t start, std::uint32_t count,
                                                   const std::shared_ptr<UnorderedAccessView>* views) {
    ++counts_.setUnorderedAccessViews;
    for (std::uint32_t i = 0; i < count && start + i < kUnorderedAccessSlots; ++i) {
        computeUavs_[start + i] = views ? views[i] : nullptr;
        if (computeUavs_[start + i]) unbindShaderResourcesOf(computeUavs_[start + i]->texture_.get());
    }
}

void DeviceContext::setInputLayout(const std::shared_ptr<InputLayout>& layout) {
    ++counts_.setInputLayout;
    inputLayout_ = layout;
}

void DeviceContext::setPrimitiveTopology(PrimitiveTopology topology) {
    ++counts_.setPrimitiveTopology;
    topology_ = topology;
}

void DeviceContext::setVertexBuffers(std::uint32_t start, std::uint32_t count, const std::shared_ptr<Buffer>* buffers,
                                     const std::uint32_t* strides, const std::uint32_t* offsets) {
    ++counts_.setVertexBuffers;
    for (std::uint32_t i = 0; i < count && start + i < kVertexBufferSlots; ++i) {
        vertexBuffers_[start + i] = buffers ? buffers[i] : nullptr;
        vertexStrides_[start + i] = strides ? strides[i] : 0;
        vertexOffsets_[start + i] = offsets ? offsets[i] : 0;
    }
}

bool DeviceContext::nativeTexture(const std::shared_ptr<Texture2D>& texture, NativeTexture& out) {
    if (!texture || texture->name_ == 0 || !begin()) return false;
    const Detail::FormatInfo* format = Detail::findFormat(texture->desc_.format);
    out.name = texture->name_;
    out.samples = static_cast<std::int32_t>(std::max<std::uint32_t>(texture->desc_.sampleDesc.count, 1));
    out.target = out.samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    out.internalFormat = format ? format->internalFormat : 0;
    out.width = static_cast<std::int32_t>(texture->desc_.width);
    out.height = static_cast<std::int32_t>(texture->desc_.height);
    return true;
}

void DeviceContext::forgetAppliedState() {
    Detail::ThreadState* s = manager_->makeCurrent();
    if (!s) return;
    s->applied = Detail::AppliedState{};
    glUseProgram(0);
    glBindVertexArray(s->vertexArray);
    glBindProgramPipeline(s->pipeline);
    glBindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
}

void DeviceContext::clearState() {
    targets_ = {};
    pixelUavs_ = {};
    computeUavs_ = {};
    blend_.reset();
    blendFactor_ = {1, 1, 1, 1};
    rasterizer_.reset();
    hasViewport_ = false;
    vertexShader_.reset();
    pixelShader_.reset();
    computeShader_.reset();
    stages_ = {};
    inputLayout_.reset();
    topology_ = PrimitiveTopology::Undefined;
    vertexBuffers_ = {};
    vertexStrides_ = {};
    vertexOffsets_ = {};
}

// --- applying state to GL ---------------------------------------------------------------------------------

bool DeviceContext::applyFramebuffer(Detail::ThreadState* s) {
    std::uint32_t count = 0;
    std::uint64_t serials[kRenderTargetSlots] = {};
    for (std::uint32_t i = 0; i < kRenderTargetSlots; ++i) {
        if (targets_[i]) {
            serials[i] = targets_[i]->texture_->serial();
            count = i + 1;
        }
    }
    if (count == 0) {
        // A pass that writes only through unordered-access views still needs a framebuffer of its size.
        const GLint w = hasViewport_ ? std::max(1, static_cast<GLint>(viewport_.topLeftX + viewport_.width)) : 1;
        const GLint h = hasViewport_ ? std::max(1, static_cast<GLint>(viewport_.topLeftY + viewport_.height)) : 1;
        const bool empty = std::all_of(std::begin(s->applied.targets), std::end(s->applied.targets),
                                       [](std::uint64_t t) { return t == 0; });
        if (!empty || s->applied.defaultFramebufferSize[0] != static_cast<std::uint32_t>(w) ||
            s->applied.defaultFramebufferSize[1] != static_cast<std::uint32_t>(h)) {
            glNamedFramebufferParameteri(s->emptyFramebuffer, GL_FRAMEBUFFER_DEFAULT_WIDTH, w);
            glNamedFramebufferParameteri(s->emptyFramebuffer, GL_FRAMEBUFFER_DEFAULT_HEIGHT, h);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->emptyFramebuffer);
            std::fill(std::begin(s->applied.targets), std::end(s->applied.targets), 0);
            s->applied.defaultFramebufferSize[0] = static_cast<std::uint32_t>(w);
            s->applied.defaultFramebufferSize[1] = static_cast<std::uint32_t>(h);
        }
        return true;
    }
    if (std::equal(std::begin(serials), std::end(serials), std::begin(s->applied.targets))) return true;
    GLenum buffers[kRenderTargetSlots];
    for (std::uint32_t i = 0; i < kRenderTargetSlots; ++i) {
        const GLuint name = targets_[i] ? targets_[i]->texture_->name_ : 0;
        glNamedFramebufferTexture(s->framebuffer, GL_COLOR_ATTACHMENT0 + i, name, 0);
        buffers[i] = name ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glNamedFramebufferDrawBuffers(s->framebuffer, static_cast<GLsizei>(count), buffers);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->framebuffer);
    std::copy(std::begin(serials), std::end(serials), std::begin(s->applied.targets));
    s->applied.defaultFramebufferSize[0] = s->applied.defaultFramebufferSize[1] = 0;
    if (glCheckNamedFramebufferStatus(s->framebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Detail::reportMessage("the render targets cannot be drawn into together");
        std::fill(std::begin(s->applied.targets), std::end(s->applied.targets), ~0ull);
        return false;
    }
    return true;
}

void DeviceContext::applyResources(Detail::ThreadState* s, ShaderStage stage, const Shader& shader) {
    const Detail::ShaderInterface& iface = shader.program_->iface;
    StageState& state = stages_[stageIndex(stage)];
    for (const Detail::TextureBinding& t : iface.textures) {
        const std::shared_ptr<ShaderResourceView>& view = state.views[t.textureSlot];
        const GLuint texture = view ? view->texture_->name_ : blackTexture_;
        const std::uint64_t textureSerial = view ? view->texture_->serial() : blackSerial_;
        if (s->applied.textures[t.unit] != textureSerial) {
            glBindTextureUnit(t.unit, texture);
            s->applied.textures[t.unit] = textureSerial;
        }
        GLuint sampler = 0;
        std::uint64_t samplerSerial = 0;
        if (t.samplerSlot >= 0) {
            const std::shared_ptr<SamplerState>& st = state.samplers[static_cast<std::size_t>(t.samplerSlot)];
            sampler = st ? st->name_ : defaultSampler_;
            samplerSerial = st ? st->serial() : defaultSamplerSerial_;
        }
        if (s->applied.samplers[t.unit] != samplerSerial) {
            glBindSampler(t.unit, sampler);
            s->applied.samplers[t.unit] = samplerSerial;
        }
    }
    Detail::ShaderProgram& program = *shader.program_;
    for (std::size_t i = 0; i < iface.constantBuffers.size(); ++i) {
        const Detail::ConstantBufferBinding& c = iface.constantBuffers[i];
        const std::shared_ptr<Buffer>& buffer = state.constants[c.slot];
        GLuint name = zeroBuffer_;
        std::uint64_t serial = zeroSerial_;
        if (buffer && buffer->name_) {
            if (c.direct && buffer->desc_.byteWidth >= c.glSize) {
                name = buffer->name_;
                serial = buffer->serial();
            } else {
                Detail::ShaderProgram::PackedConstants& packed = program.packed[i];
                if (!packed.buffer) {
                    packed.serial = Detail::nextSerial();
                    glCreateBuffers(1, &packed.buffer);
                    glNamedBufferStorage(packed.buffer, c.glSize, nullptr, GL_DYNAMIC_STORAGE_BIT);
                    packed.bytes.assign(c.glSize, 0);
                }
                if (packed.sourceSerial != buffer->serial() || packed.sourceVersion != buffer->version_) {
                    std::fill(packed.bytes.begin(), packed.bytes.end(), 0);
                    const std::size_t available = buffer->shadow_.size();
                    for (const Detail::CopyRange& r : c.ranges) {
                        if (r.source >= available || r.target >= packed.bytes.size()) continue;
                        const std::size_t n =
                            std::min<std::size_t>({r.size, available - r.source, packed.bytes.size() - r.target});
                        std::memcpy(packed.bytes.data() + r.target, buffer->shadow_.data() + r.source, n);
                    }
                    glNamedBufferSubData(packed.buffer, 0, c.glSize, packed.bytes.data());
                    packed.sourceSerial = buffer->serial();
                    packed.sourceVersion = buffer->version_;
                }
                name = packed.buffer;
                serial = packed.serial;
            }
        }
        if (s->applied.uniformBuffers[c.binding] != serial) {
            glBindBufferBase(GL_UNIFORM_BUFFER, c.binding, name);
            s->applied.uniformBuffers[c.binding] = serial;
        }
    }
}

void DeviceContext::applyImages(Detail::ThreadState* s, const Shader& shader,
                                const std::array<std::shared_ptr<UnorderedAccessView>, kUnorderedAccessSlots>& uavs) {
    for (const Detail::ImageBinding& image : shader.program_->iface.images) {
        const std::shared_ptr<UnorderedAccessView>& view = uavs[image.slot];
        GLuint name = 0;
        std::uint64_t serial = 0;
        GLenum format = image.declaredFormat ? image.declaredFormat : GL_RGBA32F;
        if (view) {
            const Detail::FormatInfo* info = Detail::findFormat(view->texture_->desc().format);
            name = view->texture_->name_;
            serial = view->texture_->serial();
            if (info && info->imageInternalFormat) format = info->imageInternalFormat;
        }
        if (s->applied.images[image.slot] != serial || s->applied.imageFormats[image.slot] != format) {
            glBindImageTexture(image.slot, name, 0, GL_FALSE, 0, GL_READ_WRITE, format);
            s->applied.images[image.slot] = serial;
            s->applied.imageFormats[image.slot] = format;
        }
    }
}

void DeviceContext::applyBlend(Detail::ThreadState* s, std::uint32_t targetMask) {
    const std::uint64_t key = (blend_ ? blend_->serial() : 0) * 512 + targetMask;
    if (s->applied.blendKey != key) {
        const BlendDesc desc = blend_ ? blend_->desc() : BlendDesc{};
        for (GLuint i = 0; i < kRenderTargetSlots; ++i) {
            const RenderTargetBlendDesc& rt = desc.independentBlendEnable ? desc.renderTarget[i] : desc.renderTarget[0];
            if (rt.blendEnable) {
                glEnablei(GL_BLEND, i);
                glBlendFuncSeparatei(i, glBlend(rt.srcBlend), glBlend(rt.destBlend), glBlend(rt.srcBlendAlpha),
                                     glBlend(rt.destBlendAlpha));
                glBlendEquationSeparatei(i, glBlendOp(rt.blendOp), glBlendOp(rt.blendOpAlpha));
            } else {
                glDisablei(GL_BLEND, i);
            }
            // A target the pixel shader does not write keeps its contents.
            const bool written = (targetMask >> i) & 1u;
            const std::uint8_t mask = written ? rt.renderTargetWriteMask : 0;
            glColorMaski(i, (mask & ColorWrite::Red) != 0, (mask & ColorWrite::Green) != 0,
                         (mask & ColorWrite::Blue) != 0, (mask & ColorWrite::Alpha) != 0);
        }
        s->applied.blendKey = key;
    }
    if (!std::equal(blendFactor_.begin(), blendFactor_.end(), s->applied.blendColor)) {
        glBlendColor(blendFactor_[0], blendFactor_[1], blendFactor_[2], blendFactor_[3]);
        std::copy(blendFactor_.begin(), blendFactor_.end(), s->applied.blendColor);
    }
}

void DeviceContext::applyRasterizer(Detail::ThreadState* s) {
    const std::uint64_t key = rasterizer_ ? rasterizer_->serial() : 0;
    if (s->applied.rasterizerKey == key) return;
    const RasterizerDesc desc = rasterizer_ ? rasterizer_->desc() : RasterizerDesc{};
    glPolygonMode(GL_FRONT_AND_BACK, desc.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
    if (desc.cullMode == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(desc.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // With the upper-left origin, GL measures the winding as it appears on screen, as Direct3D does.
    glFrontFace(desc.frontCounterClockwise ? GL_CCW : GL_CW);
    if (desc.depthClipEnable) {
        glDisable(GL_DEPTH_CLAMP);
    } else {
        glEnable(GL_DEPTH_CLAMP);
    }
    if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffsetClamp(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias), desc.depthBiasClamp);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glDisable(GL_SCISSOR_TEST);
    s->applied.rasterizerKey = key;
}

void DeviceContext::applyViewport(Detail::ThreadState* s) {
    Viewport v = viewport_;
    if (!hasViewport_) v = Viewport{0, 0, 0, 0, 0, 1};
    const float values[6] = {v.topLeftX, v.topLeftY, v.width, v.height, v.minDepth, v.maxDepth};
    if (std::equal(values, values + 6, s->applied.viewport)) return;
    glViewportIndexedf(0, v.topLeftX, v.topLeftY, v.width, v.height);
    glDepthRangeIndexed(0, v.minDepth, v.maxDepth);
    std::copy(values, values + 6, s->applied.viewport);
}

void DeviceContext::applyVertexInput(Detail::ThreadState* s) {
    const std::uint64_t key = inputLayout_ ? inputLayout_->serial() : 0;
    if (s->applied.vertexLayoutKey != key) {
        for (GLuint i = 0; i < 16; ++i) glDisableVertexArrayAttrib(s->vertexArray, i);
        if (inputLayout_) {
            for (const InputLayout::Attribute& a : inputLayout_->attributes()) {
                glEnableVertexArrayAttrib(s->vertexArray, a.location);
                if (a.integer) {
                    glVertexArrayAttribIFormat(s->vertexArray, a.location, static_cast<GLint>(a.components), a.glType,
                                               a.offset);
                } else {
                    glVertexArrayAttribFormat(s->vertexArray, a.location, static_cast<GLint>(a.components), a.glType,
                                              a.glType == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, a.offset);
                }
                glVertexArrayAttribBinding(s->vertexArray, a.location, a.slot);
                glVertexArrayBindingDivisor(s->vertexArray, a.slot, a.perInstance ? std::max(1u, a.stepRate) : 0);
            }
        }
        s->applied.vertexLayoutKey = key;
    }
    // Only slot 0 is tracked; other slots are bound every time.
    for (std::uint32_t slot = 0; slot < kVertexBufferSlots; ++slot) {
        const std::shared_ptr<Buffer>& b = vertexBuffers_[slot];
        const GLuint name = b ? b->name_ : 0;
        if (slot == 0) {
            const std::uint64_t serial = b ? b->serial() : 0;
            if (s->applied.vertexBuffer == serial && s->applied.vertexStride == vertexStrides_[0] &&
                s->applied.vertexOffset == vertexOffsets_[0]) {
                continue;
            }
            s->applied.vertexBuffer = serial;
            s->applied.vertexStride = vertexStrides_[0];
            s->applied.vertexOffset = vertexOffsets_[0];
        } else if (!name) {
            continue;
        }
        glVertexArrayVertexBuffer(s->vertexArray, slot, name, vertexOffsets_[slot],
                                  static_cast<GLsizei>(vertexStrides_[slot]));
    }
}

// --- commands ---------------------------------------------------------------------------------------------

void DeviceContext::draw(std::uint32_t vertexCount, std::uint32_t startVertex) {
    ++counts_.draw;
    if (!vertexShader_ || !pixelShader_ || vertexCount == 0 || glTopology(topology_) == 0) return;
    Detail::ThreadState* s = begin();
    if (!s || !applyFramebuffer(s)) return;
    Detail::VariantKey vertexKey;
    const Detail::ShaderProgram::Made vertexProgram = vertexShader_->program_->program(vertexKey);
    Detail::VariantKey pixelKey;
    const Detail::ShaderInterface& pixel = pixelShader_->program_->iface;
    pixelKey.dualSource = blend_ && blend_->dualSource() && pixel.dualSourceCapable;
    for (const Detail::ImageBinding& image : pixel.images) {
        const std::shared_ptr<UnorderedAccessView>& view = pixelUavs_[image.slot];
        const Detail::FormatInfo* info = view ? Detail::findFormat(view->texture_->desc().format) : nullptr;
        if (info) pixelKey.imageFormats[image.slot] = info->imageInternalFormat;
    }
    pixelKey.ordered = orderedViews_ && pixel.orderedImages;
    Detail::ShaderProgram::Made pixelProgram = pixelShader_->program_->program(pixelKey);
    if (!pixelProgram.program && pixelKey.ordered) {
        // A driver that refuses the ordered form (reported once) still draws, unordered.
        pixelKey.ordered = false;
        pixelProgram = pixelShader_->program_->program(pixelKey);
    }
    if (!vertexProgram.program || !pixelProgram.program) return;
    if (s->applied.program[0] != vertexProgram.serial) {
        glUseProgramStages(s->pipeline, GL_VERTEX_SHADER_BIT, vertexProgram.program);
        s->applied.program[0] = vertexProgram.serial;
    }
    if (s->applied.program[1] != pixelProgram.serial) {
        glUseProgramStages(s->pipeline, GL_FRAGMENT_SHADER_BIT, pixelProgram.program);
        s->applied.program[1] = pixelProgram.serial;
    }
    applyResources(s, ShaderStage::Vertex, *vertexShader_);
    applyResources(s, ShaderStage::Pixel, *pixelShader_);
    applyImages(s, *pixelShader_, pixelUavs_);
    applyBlend(s, pixel.targetMask);
    applyRasterizer(s);
    applyViewport(s);
    applyVertexInput(s);
    glDrawArrays(glTopology(topology_), static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
    if (!pixel.images.empty()) glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void DeviceContext::dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    ++counts_.dispatch;
    if (!computeShader_ || x == 0 || y == 0 || z == 0) return;
    Detail::ThreadState* s = begin();
    if (!s) return;
    Detail::VariantKey key;
    const Detail::ShaderInterface& compute = computeShader_->program_->iface;
    for (const Detail::ImageBinding& image : compute.images) {
        const std::shared_ptr<UnorderedAccessView>& view = computeUavs_[image.slot];
        const Detail::FormatInfo* info = view ? Detail::findFormat(view->texture_->desc().format) : nullptr;
        if (info) key.imageFormats[image.slot] = info->imageInternalFormat;
    }
    const Detail::ShaderProgram::Made program = computeShader_->program_->program(key);
    if (!program.program) return;
    if (s->applied.program[2] != program.serial) {
        glUseProgramStages(s->pipeline, GL_COMPUTE_SHADER_BIT, program.program);
        s->applied.program[2] = program.serial;
    }
    applyResources(s, ShaderStage::Compute, *computeShader_);
    applyImages(s, *computeShader_, computeUavs_);
    glDispatchCompute(x, y, z);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void DeviceContext::clearRenderTargetView(const std::shared_ptr<RenderTargetView>& view, const float color[4]) {
    if (!view) return;
    Detail::ThreadState* s = begin();
    if (!s) return;
    // A framebuffer clear is queued with the draws: a software rasterizer fills the pixels on its own
    // threads, after the passes queued before it, where a texture clear waits for those passes and fills
    // the texture on this thread. Both store the same values; formats without float clear values
    // (integer ones) keep the texture clear.
    const Detail::FormatInfo* info = Detail::findFormat(view->texture_->desc().format);
    const bool floatClear =
        info && info->renderable &&
        (info->clientFormat == GL_RED || info->clientFormat == GL_RG || info->clientFormat == GL_RGB ||
         info->clientFormat == GL_RGBA || info->clientFormat == GL_BGRA);
    if (!floatClear) {
        glClearTexImage(view->texture_->name_, 0, GL_RGBA, GL_FLOAT, color);
        return;
    }
    const std::array<std::shared_ptr<RenderTargetView>, kRenderTargetSlots> bound = targets_;
    targets_ = {};
    targets_[0] = view;
    const bool attached = applyFramebuffer(s);
    targets_ = bound;
    if (!attached) {
        glClearTexImage(view->texture_->name_, 0, GL_RGBA, GL_FLOAT, color);
        return;
    }
    // The clear writes through the colour mask and the scissor: all channels, no scissor (the rasterizer
    // state turns it off for every draw). The next draw sets its own mask again.
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    s->applied.blendKey = ~0ull;
    glDisable(GL_SCISSOR_TEST);
    glClearNamedFramebufferfv(s->framebuffer, GL_COLOR, 0, color);
}

namespace {

void clearRects(const Texture2D& texture, std::uint32_t name, const float color[4], const Rect* rects,
                std::uint32_t count) {
    const auto width = static_cast<std::int32_t>(texture.desc().width);
    const auto height = static_cast<std::int32_t>(texture.desc().height);
    if (!rects || count == 0) {
        glClearTexImage(name, 0, GL_RGBA, GL_FLOAT, color);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int32_t left = std::max(rects[i].left, 0), top = std::max(rects[i].top, 0);
        const std::int32_t right = std::min(rects[i].right, width), bottom = std::min(rects[i].bottom, height);
        if (left >= right || top >= bottom) continue;
        glClearTexSubImage(name, 0, left, top, 0, right - left, bottom - top, 1, GL_RGBA, GL_FLOAT, color);
    }
}

}  // namespace

void DeviceContext::clearView(const std::shared_ptr<RenderTargetView>& view, const float color[4], const Rect* rects,
                              std::uint32_t count) {
    if (!view || !begin()) return;
    clearRects(*view->texture_, view->texture_->name_, color, rects, count);
}

void DeviceContext::clearView(const std::shared_ptr<UnorderedAccessView>& view, const float color[4], const Rect* rects,
                              std::uint32_t count) {
    if (!view || !begin()) return;
    clearRects(*view->texture_, view->texture_->name_, color, rects, count);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void DeviceContext::clearUnorderedAccessViewFloat(const std::shared_ptr<UnorderedAccessView>& view,
                                                  const float values[4]) {
    if (!view || !begin()) return;
    glClearTexImage(view->texture_->name_, 0, GL_RGBA, GL_FLOAT, values);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void DeviceContext::copyResource(const std::shared_ptr<Resource>& target, const std::shared_ptr<Resource>& source) {
    if (!target || !source || target == source) return;
    if (Buffer* t = bufferOf(target)) {
        Buffer* s = bufferOf(source);
        if (!s || s->desc_.byteWidth != t->desc_.byteWidth || !begin()) return;
        if (t->name_ && s->name_) glCopyNamedBufferSubData(s->name_, t->name_, 0, 0, t->desc_.byteWidth);
        if (!t->shadow_.empty() && !s->shadow_.empty()) {
            std::memcpy(t->shadow_.data(), s->shadow_.data(), t->shadow_.size());
            ++t->version_;
        }
        return;
    }
    Texture2D* t = textureOf(target);
    Texture2D* s = textureOf(source);
    if (!t || !s) return;
    const Box whole{0, 0, 0, s->desc_.width, s->desc_.height, 1};
    if (t->desc_.width != s->desc_.width || t->desc_.height != s->desc_.height) return;
    copySubresourceRegion(target, 0, 0, 0, 0, source, 0, &whole);
}

void DeviceContext::copySubresourceRegion(const std::shared_ptr<Resource>& target, std::uint32_t targetSubresource,
                                          std::uint32_t x, std::uint32_t y, std::uint32_t,
                                          const std::shared_ptr<Resource>& source, std::uint32_t sourceSubresource,
                                          const Box* box) {
    Texture2D* t = textureOf(target);
    Texture2D* s = textureOf(source);
    if (!t || !s || targetSubresource != 0 || sourceSubresource != 0) return;
    const Detail::FormatInfo* ti = Detail::findFormat(t->desc_.format);
    const Detail::FormatInfo* si = Detail::findFormat(s->desc_.format);
    if (!ti || !si || ti->internalFormat != si->internalFormat || ti->storage != si->storage ||
        ti->bytesPerPixel != si->bytesPerPixel) {
        return;
    }
    const Box b = box ? *box : Box{0, 0, 0, s->desc_.width, s->desc_.height, 1};
    if (b.left >= b.right || b.top >= b.bottom || b.right > s->desc_.width || b.bottom > s->desc_.height) return;
    const std::uint32_t w = b.right - b.left, h = b.bottom - b.top;
    if (x > t->desc_.width || y > t->desc_.height || w > t->desc_.width - x || h > t->desc_.height - y) return;
    if (!begin()) return;
    const std::uint32_t bpp = ti->bytesPerPixel;
    if (t->name_ && s->name_) {
        glCopyImageSubData(s->name_, GL_TEXTURE_2D, 0, static_cast<GLint>(b.left), static_cast<GLint>(b.top), 0,
                           t->name_, GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y), 0,
                           static_cast<GLsizei>(w), static_cast<GLsizei>(h), 1);
    } else if (!t->name_ && s->name_) {
        Detail::readRows(*si, s->name_, b.left, b.top, w, h,
                         t->staging_.get() + static_cast<std::size_t>(y) * t->stagingPitch_ + x * bpp,
                         t->stagingPitch_);
    } else if (t->name_ && !s->name_) {
        Detail::uploadRows(*ti, t->name_, x, y, w, h,
                           s->staging_.get() + static_cast<std::size_t>(b.top) * s->stagingPitch_ + b.left * bpp,
                           s->stagingPitch_);
    } else {
        Detail::copyRows(t->staging_.get() + static_cast<std::size_t>(y) * t->stagingPitch_ + x * bpp, t->stagingPitch_,
                         s->staging_.get() + static_cast<std::size_t>(b.top) * s->stagingPitch_ + b.left * bpp,
                         s->stagingPitch_, w * bpp, h);
    }
}

void DeviceContext::resolveSubresource(const std::shared_ptr<Resource>& target, std::uint32_t targetSubresource,
                                       const std::shared_ptr<Resource>& source, std::uint32_t sourceSubresource,
                                       Format format) {
    // Without multisampled textures a resolve is a copy.
    Texture2D* t = textureOf(target);
    Texture2D* s = textureOf(source);
    if (!t || !s || t->desc_.format != format || s->desc_.format != format) return;
    copySubresourceRegion(target, targetSubresource, 0, 0, 0, source, sourceSubresource, nullptr);
}

void DeviceContext::updateSubresource(const std::shared_ptr<Resource>& resource, std::uint32_t subresource,
                                      const Box* box, const void* data, std::uint32_t rowPitch, std::uint32_t) {
    if (!resource || !data || subresource != 0) return;
    if (Buffer* b = bufferOf(resource)) {
        const std::uint32_t left = box ? box->left : 0;
        const std::uint32_t right = box ? box->right : b->desc_.byteWidth;
        if (left >= right || right > b->desc_.byteWidth) return;
        if (!b->shadow_.empty()) std::memcpy(b->shadow_.data() + left, data, right - left);
        ++b->version_;
        if (b->name_ && begin()) glNamedBufferSubData(b->name_, left, right - left, data);
        return;
    }
    Texture2D* t = textureOf(resource);
    if (!t) return;
    const Detail::FormatInfo* info = Detail::findFormat(t->desc_.format);
    const Box whole{0, 0, 0, t->desc_.width, t->desc_.height, 1};
    const Box b = box ? *box : whole;
    if (!info || b.left >= b.right || b.top >= b.bottom || b.right > t->desc_.width || b.bottom > t->desc_.height)
        return;
    if (!t->name_) {
        Detail::copyRows(
            t->staging_.get() + static_cast<std::size_t>(b.top) * t->stagingPitch_ + b.left * info->bytesPerPixel,
            t->stagingPitch_, static_cast<const std::uint8_t*>(data), rowPitch,
            (b.right - b.left) * info->bytesPerPixel, b.bottom - b.top);
        return;
    }
    if (!begin()) return;
    Detail::uploadRows(*info, t->name_, b.left, b.top, b.right - b.left, b.bottom - b.top, data, rowPitch);
}

HResult DeviceContext::readTexture(const std::shared_ptr<Texture2D>& texture, void* data, std::uint32_t rowPitch) {
    if (!texture) return E_INVALIDARG;
    return readTextureRows(texture, 0, texture->desc_.height, data, rowPitch);
}

HResult DeviceContext::readTextureRows(const std::shared_ptr<Texture2D>& texture, std::uint32_t firstRow,
                                       std::uint32_t rowCount, void* data, std::uint32_t rowPitch) {
    if (!texture || !data || !texture->name_ || texture->desc_.sampleDesc.count != 1) return E_INVALIDARG;
    if (firstRow > texture->desc_.height || rowCount > texture->desc_.height - firstRow) return E_INVALIDARG;
    const Detail::FormatInfo* info = Detail::findFormat(texture->desc_.format);
    if (!info || rowPitch < texture->desc_.width * info->bytesPerPixel) return E_INVALIDARG;
    if (!begin()) return E_FAIL;
    Detail::readRows(*info, texture->name_, 0, firstRow, texture->desc_.width, rowCount, data, rowPitch);
    return S_OK;
}

HResult DeviceContext::map(const std::shared_ptr<Resource>& resource, std::uint32_t subresource, MapType type,
                           std::uint32_t, MappedSubresource* mapped) {
    if (!resource || !mapped || subresource != 0) return E_INVALIDARG;
    *mapped = MappedSubresource{};
    if (Texture2D* t = textureOf(resource)) {
        if (t->name_ || t->mapped_) return E_INVALID_CALL;  // only staging textures, once at a time
        const bool wantsRead = type == MapType::Read || type == MapType::ReadWrite;
        if (wantsRead && !(t->desc_.cpuAccessFlags & CpuAccess::Read)) return E_INVALIDARG;
        // Reading what the GPU wrote: the copy into the staging texture has already waited for it.
        t->mapped_ = true;
        mapped->data = t->staging_.get();
        mapped->rowPitch = t->stagingPitch_;
        mapped->depthPitch = static_cast<std::uint32_t>(t->stagingSize_);
        return S_OK;
    }
    Buffer* b = bufferOf(resource);
    if (!b) return E_INVALIDARG;
    if (b->desc_.usage != Usage::Dynamic && b->desc_.usage != Usage::Staging) return E_INVALIDARG;
    if (b->shadow_.empty()) b->shadow_.assign(b->desc_.byteWidth, 0);
    mapped->data = b->shadow_.data();
    mapped->rowPitch = b->desc_.byteWidth;
    mapped->depthPitch = b->desc_.byteWidth;
    return S_OK;
}

void DeviceContext::unmap(const std::shared_ptr<Resource>& resource, std::uint32_t) {
    if (Texture2D* t = textureOf(resource)) {
        t->mapped_ = false;
        return;
    }
    Buffer* b = bufferOf(resource);
    if (!b) return;
    ++b->version_;
    if (b->name_ && begin()) glNamedBufferSubData(b->name_, 0, b->desc_.byteWidth, b->shadow_.data());
}

std::shared_ptr<Fence> DeviceContext::signalFence() {
    if (!begin()) return nullptr;
    GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!sync) {
        glFinish();
        return nullptr;
    }
    // Flushed, so that a wait on another context does not depend on this one issuing more work.
    glFlush();
    return std::shared_ptr<Fence>(new Fence(manager_, sync));
}

void DeviceContext::waitFence(const std::shared_ptr<Fence>& fence) {
    if (!fence || !fence->sync_ || !begin()) return;
    auto sync = static_cast<GLsync>(fence->sync_);
    for (;;) {
        const GLenum result = glClientWaitSync(sync, 0, 1000000000ull);
        if (result != GL_TIMEOUT_EXPIRED) break;
    }
}

void DeviceContext::flush() {
    if (begin()) glFlush();
}

void DeviceContext::finish() {
    if (begin()) glFinish();
}

}  // namespace Platform::Gpu
