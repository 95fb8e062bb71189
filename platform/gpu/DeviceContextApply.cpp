// Handing the recorded state to OpenGL: only what the bound shaders use, and only where it differs from
// what the thread's GL context already has.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/gpu/DeviceContext.h"
#include "platform/gpu/DeviceContextDetail.h"
#include "platform/gpu/FormatTable.h"
#include "platform/gpu/GlContext.h"
#include "platform/gpu/Messages.h"
#include "platform/gpu/ShaderProgram.h"

namespace Platform::Gpu {

using Detail::stageIndex;

namespace {

// Maps a blend factor for applyBlend, which uses it for colour and alpha alike. A colour factor in
// an alpha position works on alpha in OpenGL, so GL_CONSTANT_COLOR there yields the fourth
// component of the blend colour.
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
        // The Src1 factors read the pixel shader's second output for the same target (dual-source
        // blending), so they need a program that declares such an output.
        case Blend::Src1Color:
            return GL_SRC1_COLOR;
        case Blend::InvSrc1Color:
            return GL_ONE_MINUS_SRC1_COLOR;
        case Blend::Src1Alpha:
            return GL_SRC1_ALPHA;
        case Blend::InvSrc1Alpha:
            return GL_ONE_MINUS_SRC1_ALPHA;
    }
    // A value that none of the cases names counts as One, so GL still receives a valid factor.
    return GL_ONE;
}

// Maps a blend operation. Subtract is source minus destination and RevSubtract the reverse: with
// both factors One, source 0.75 and destination 0.25 give 0.5 and -0.5. Min and Max ignore the
// blend factors in OpenGL.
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
}  // namespace

// Points the thread's draw framebuffer at the recorded targets, or at the attachment-less
// framebuffer when there are none. False means the present targets form no complete framebuffer.
// The serials in s->applied decide whether GL is called, so each path that changes the binding
// must also update them.
bool DeviceContext::applyFramebuffer(Detail::ThreadState* s) {
    std::uint32_t count = 0;
    std::uint64_t serials[kRenderTargetSlots] = {};
    for (std::uint32_t i = 0; i < kRenderTargetSlots; ++i) {
        if (targets_[i]) {
            serials[i] = targets_[i]->texture_->serial();
            // Ends as the highest occupied slot plus one, not the number of targets: targets in
            // slots 0 and 2 give 3, which keeps the gap at slot 1 in the draw buffer list.
            count = i + 1;
        }
    }
    if (count == 0) {
        // A pass that writes only through unordered-access views still needs a framebuffer of its size.
        const GLint w = hasViewport_ ? std::max(1, static_cast<GLint>(viewport_.topLeftX + viewport_.width)) : 1;
        // The size reaches to the viewport's far edge, since the viewport is placed inside it: top
        // 20 and height 100 need 120 rows. The minimum of 1 keeps the framebuffer from having no
        // area.
        const GLint h = hasViewport_ ? std::max(1, static_cast<GLint>(viewport_.topLeftY + viewport_.height)) : 1;
        const bool empty = std::all_of(std::begin(s->applied.targets), std::end(s->applied.targets),
                                       [](std::uint64_t t) { return t == 0; });
        // A new binding is needed after a pass with targets, and new parameters when the
        // viewport's extent has changed; one branch does both.
        if (!empty || s->applied.defaultFramebufferSize[0] != static_cast<std::uint32_t>(w) ||
            s->applied.defaultFramebufferSize[1] != static_cast<std::uint32_t>(h)) {
            glNamedFramebufferParameteri(s->emptyFramebuffer, GL_FRAMEBUFFER_DEFAULT_WIDTH, w);
            glNamedFramebufferParameteri(s->emptyFramebuffer, GL_FRAMEBUFFER_DEFAULT_HEIGHT, h);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->emptyFramebuffer);
            // Zeros record that no target is attached: the next pass without targets is recognised
            // by them, and the next one with a target compares unequal and attaches it.
            std::fill(std::begin(s->applied.targets), std::end(s->applied.targets), 0);
            s->applied.defaultFramebufferSize[0] = static_cast<std::uint32_t>(w);
            s->applied.defaultFramebufferSize[1] = static_cast<std::uint32_t>(h);
        }
        return true;
    }
    // The comparison goes slot by slot, so the same textures in a different order count as a
    // change.
    if (std::equal(std::begin(serials), std::end(serials), std::begin(s->applied.targets))) return true;
    GLenum buffers[kRenderTargetSlots];
    for (std::uint32_t i = 0; i < kRenderTargetSlots; ++i) {
        const GLuint name = targets_[i] ? targets_[i]->texture_->name_ : 0;
        // Empty slots are attached as 0 on purpose: the framebuffer object is reused, and a
        // texture left over from an earlier pass would still count towards its completeness.
        glNamedFramebufferTexture(s->framebuffer, GL_COLOR_ATTACHMENT0 + i, name, 0);
        buffers[i] = name ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    // Entry i of the list receives fragment output i. With targets in slots 0 and 2 the list is
    // attachment 0, none, attachment 2, so output 1 is discarded and output 2 still lands in its
    // own slot.
    glNamedFramebufferDrawBuffers(s->framebuffer, static_cast<GLsizei>(count), buffers);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->framebuffer);
    std::copy(std::begin(serials), std::end(serials), std::begin(s->applied.targets));
    // The empty path asks for at least 1 by 1, so a recorded size of 0 matches no later request.
    s->applied.defaultFramebufferSize[0] = s->applied.defaultFramebufferSize[1] = 0;
    if (glCheckNamedFramebufferStatus(s->framebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Detail::reportMessage("the render targets cannot be drawn into together");
        // The all-ones mark differs from the serials just tried and from the zeros of an empty
        // pass, so the next call attaches and checks again instead of returning early with true.
        std::fill(std::begin(s->applied.targets), std::end(s->applied.targets), ~0ull);
        return false;
    }
    return true;
}

// The translator refuses registers past the slots kept here, so a binding's slot always indexes them.
static_assert(DeviceContext::kShaderResourceSlots == Detail::kMaxTextureSlots);
static_assert(DeviceContext::kSamplerSlots == Detail::kMaxSamplerSlots);

// Binds the textures, samplers and constants that the shader's interface lists for one stage.
// Slots are the Direct3D numbers the state was recorded under; units and bindings are the GL
// numbers the program reads. Serials are compared rather than GL names, because GL may give a
// deleted object's name to a new one.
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
        // A negative sampler slot means the texture is used without a sampler; sampler 0 then
        // leaves the texture's own parameters in force. A slot that is used but empty gets the
        // default sampler instead.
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
            // The caller's buffer can be bound as it is only if the program's layout matches it
            // and it covers the whole GL block. Otherwise its bytes are rearranged into a buffer
            // kept by the program; a short buffer takes this path too, so that its missing end
            // reads zero.
            if (c.direct && buffer->desc_.byteWidth >= c.glSize) {
                name = buffer->name_;
                serial = buffer->serial();
            } else {
                // The packed entries run parallel to iface.constantBuffers, so index i must mean
                // the same block in both.
                Detail::ShaderProgram::PackedConstants& packed = program.packed[i];
                if (!packed.buffer) {
                    packed.serial = Detail::nextSerial();
                    glCreateBuffers(1, &packed.buffer);
                    // The storage has a fixed size and takes later writes only because of
                    // GL_DYNAMIC_STORAGE_BIT; without that flag the glNamedBufferSubData below
                    // would fail.
                    glNamedBufferStorage(packed.buffer, c.glSize, nullptr, GL_DYNAMIC_STORAGE_BIT);
                    packed.bytes.assign(c.glSize, 0);
                }
                // The serial tells another source buffer, the version new contents in the same
                // one. Both must match for the packed bytes to be reused.
                if (packed.sourceSerial != buffer->serial() || packed.sourceVersion != buffer->version_) {
                    // Clearing first gives zero to padding and to whatever the source does not
                    // reach, rather than values from the previous source.
                    std::fill(packed.bytes.begin(), packed.bytes.end(), 0);
                    const std::size_t available = buffer->shadow_.size();
                    for (const Detail::CopyRange& r : c.ranges) {
                        if (r.source >= available || r.target >= packed.bytes.size()) continue;
                        // Each range is cut to what both sides hold. With 64 source bytes and a
                        // 96-byte block, a range of 32 bytes from 48 to 48 copies min(32, 16, 48)
                        // = 16 bytes; the other 16 stay zero.
                        const std::size_t n =
                            std::min<std::size_t>({r.size, available - r.source, packed.bytes.size() - r.target});
                        std::memcpy(packed.bytes.data() + r.target, buffer->shadow_.data() + r.source, n);
                    }
                    glNamedBufferSubData(packed.buffer, 0, c.glSize, packed.bytes.data());
                    packed.sourceSerial = buffer->serial();
                    packed.sourceVersion = buffer->version_;
                }
                name = packed.buffer;
                // This serial stays the same when the contents are rewritten, since the buffer
                // bound under it is the same object and needs no new binding.
                serial = packed.serial;
            }
        }
        if (s->applied.uniformBuffers[c.binding] != serial) {
            glBindBufferBase(GL_UNIFORM_BUFFER, c.binding, name);
            s->applied.uniformBuffers[c.binding] = serial;
        }
    }
}

// Binds the unordered-access views the shader uses as GL images, with the slot number serving
// directly as the image unit. The caller passes the array, because pixel and compute views are
// recorded separately.
void DeviceContext::applyImages(Detail::ThreadState* s, const Shader& shader,
                                const std::array<std::shared_ptr<UnorderedAccessView>, kUnorderedAccessSlots>& uavs) {
    for (const Detail::ImageBinding& image : shader.program_->iface.images) {
        const std::shared_ptr<UnorderedAccessView>& view = uavs[image.slot];
        GLuint name = 0;
        std::uint64_t serial = 0;
        // An empty slot still needs a format that glBindImageTexture accepts, hence the fallback.
        // For a bound view, the texture's own image format takes precedence over the one the
        // shader declares.
        GLenum format = image.declaredFormat ? image.declaredFormat : GL_RGBA32F;
        if (view) {
            const Detail::FormatInfo* info = Detail::findFormat(view->texture_->desc().format);
            name = view->texture_->name_;
            serial = view->texture_->serial();
            if (info && info->imageInternalFormat) format = info->imageInternalFormat;
        }
        // The format is compared as well as the serial: where the format table gives no image
        // format, the shader's declaration decides, and two shaders may declare different ones for
        // the same texture.
        if (s->applied.images[image.slot] != serial || s->applied.imageFormats[image.slot] != format) {
            glBindImageTexture(image.slot, name, 0, GL_FALSE, 0, GL_READ_WRITE, format);
            s->applied.images[image.slot] = serial;
            s->applied.imageFormats[image.slot] = format;
        }
    }
}

// Applies blending and colour write masks together, since both depend on the blend state. Bit i of
// targetMask says that the pixel shader writes target i.
void DeviceContext::applyBlend(Detail::ThreadState* s, std::uint32_t targetMask) {
    // The factor 512 leaves the low nine bits to the mask, which needs eight for the eight
    // targets, so the two parts cannot run into each other: serial 3 with mask 5 gives 1541.
    // Without a blend state the upper part is 0 and the default description applies.
    const std::uint64_t key = (blend_ ? blend_->serial() : 0) * 512 + targetMask;
    if (s->applied.blendKey != key) {
        const BlendDesc desc = blend_ ? blend_->desc() : BlendDesc{};
        for (GLuint i = 0; i < kRenderTargetSlots; ++i) {
            // Without independent blending the first entry governs every target, whatever the
            // others contain.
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
    // The blend colour is compared apart from the key, as it can change while the state object
    // stays the same.
    if (!std::equal(blendFactor_.begin(), blendFactor_.end(), s->applied.blendColor)) {
        glBlendColor(blendFactor_[0], blendFactor_[1], blendFactor_[2], blendFactor_[3]);
        std::copy(blendFactor_.begin(), blendFactor_.end(), s->applied.blendColor);
    }
}

// Applies the rasterizer description as a whole whenever the state object changes; key 0 stands
// for the default description used when none is bound.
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
    // The two switches are opposites: GL_DEPTH_CLAMP turns off clipping at the near and far planes
    // and clamps depth to the range instead.
    if (desc.depthClipEnable) {
        glDisable(GL_DEPTH_CLAMP);
    } else {
        glEnable(GL_DEPTH_CLAMP);
    }
    if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The slope-scaled part is GL's factor and the constant part its units, hence the order of
        // the arguments. A clamp of 0 means no limit.
        glPolygonOffsetClamp(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias), desc.depthBiasClamp);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glDisable(GL_SCISSOR_TEST);
    s->applied.rasterizerKey = key;
}

// Sets viewport 0 and its depth range. The top edge is passed without flipping, which relies on
// the upper-left origin.
void DeviceContext::applyViewport(Detail::ThreadState* s) {
    Viewport v = viewport_;
    // With no viewport set, a zero-sized one is used, so nothing is rasterized.
    if (!hasViewport_) v = Viewport{0, 0, 0, 0, 0, 1};
    const float values[6] = {v.topLeftX, v.topLeftY, v.width, v.height, v.minDepth, v.maxDepth};
    if (std::equal(values, values + 6, s->applied.viewport)) return;
    glViewportIndexedf(0, v.topLeftX, v.topLeftY, v.width, v.height);
    glDepthRangeIndexed(0, v.minDepth, v.maxDepth);
    std::copy(values, values + 6, s->applied.viewport);
}

// Brings the thread's vertex array object up to date in two steps: the attribute formats when the
// layout changes, then the buffers the attributes read from. The two are independent, so changing
// a buffer leaves the formats alone.
void DeviceContext::applyVertexInput(Detail::ThreadState* s) {
    const std::uint64_t key = inputLayout_ ? inputLayout_->serial() : 0;
    if (s->applied.vertexLayoutKey != key) {
        // All attributes are switched off first, so that one used only by the previous layout does
        // not go on fetching.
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
                // The divisor belongs to the buffer slot, so attributes that share a slot should
                // agree on it. A per-instance step rate of 0 is raised to 1, because a GL divisor
                // of 0 would mean advancing per vertex.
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
            // Buffer, stride and offset are set by one GL call, so a change in any of the three
            // requires it again.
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

}  // namespace Platform::Gpu
