// The context's recorded state (the set... calls), its GL stand-ins for empty slots, fences and flushes.
// Handing the state to OpenGL is in DeviceContextApply.cpp, draws, dispatches and clears in
// DeviceContextCommands.cpp, copies, updates, read-back and maps in DeviceContextTransfer.cpp.
#include "platform/gpu/DeviceContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "platform/gpu/DeviceContextDetail.h"
#include "platform/gpu/FormatTable.h"
#include "platform/gpu/GlContext.h"

namespace Platform::Gpu {

using Detail::stageIndex;

namespace {

// The vector of zeros and the buffer storage in ensureDefaults both take this size in bytes, so
// the upload reads exactly as many bytes as the vector holds.
constexpr std::uint32_t kZeroBufferSize = 65536;

}  // namespace

DeviceContext::DeviceContext(std::shared_ptr<Detail::ContextManager> manager, bool orderedViews, bool drawing)
    : manager_(std::move(manager)), orderedViews_(orderedViews), drawing_(drawing) {}

// The names go to the manager instead of being deleted with GL calls here, because the context may
// be destroyed on a thread where no GL context is current.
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
    // Alpha is zero as well, so a read gives (0, 0, 0, 0), which is what Direct3D returns for an
    // empty slot.
    const std::uint8_t black[4] = {0, 0, 0, 0};
    glTextureSubImage2D(blackTexture_, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, black);
    // An empty sampler slot samples like Direct3D's default state: linear, clamped.
    glCreateSamplers(1, &defaultSampler_);
    // A new GL sampler starts with a mipmapping minification filter and repeat wrapping, so both
    // have to be set explicitly.
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    std::vector<std::uint8_t> zeros(kZeroBufferSize, 0);
    glCreateBuffers(1, &zeroBuffer_);
    // With flags 0 the storage can be neither mapped nor rewritten by glNamedBufferSubData, which
    // keeps it zero. GL copies the data during the call, so the vector may go out of scope
    // afterwards.
    glNamedBufferStorage(zeroBuffer_, kZeroBufferSize, zeros.data(), 0);
    blackSerial_ = Detail::nextSerial();
    defaultSamplerSerial_ = Detail::nextSerial();
    zeroSerial_ = Detail::nextSerial();
}

// --- state ---------------------------------------------------------------------------------------------

bool DeviceContext::isTarget(const Texture2D* texture) const {
    // Without this test a null argument would match any bound view that holds no texture. The
    // loops compare textures, not views, so a different view of the same texture counts as a
    // conflict too.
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

// Called whenever a texture becomes an output. Together with the isTarget check in
// setShaderResources it keeps one rule: no texture is recorded as a shader resource and as an
// output at once. The views dropped here do not come back when the output is unbound; the caller
// must set them again.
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
        // Every slot is rewritten, not just the given ones: with count 1, slot 0 takes views[0]
        // and all later slots are cleared.
        targets_[i] = (views && i < count) ? views[i] : nullptr;
        if (targets_[i]) unbindShaderResourcesOf(targets_[i]->texture_.get());
    }
    // Pixel-stage unordered views do not survive this call, while the compute ones stay bound and
    // still count in isTarget.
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
        // uavs is indexed from zero, whatever the first slot is. With uavStart 2 and uavCount 3,
        // slots 2, 3 and 4 take uavs[0], uavs[1] and uavs[2], and the other slots are cleared.
        const bool inRange = i >= uavStart && i < uavStart + uavCount;
        pixelUavs_[i] = (uavs && inRange) ? uavs[i - uavStart] : nullptr;
        if (pixelUavs_[i]) unbindShaderResourcesOf(pixelUavs_[i]->texture_.get());
    }
}

void DeviceContext::setBlendState(const std::shared_ptr<BlendState>& state, const float* factor, std::uint32_t) {
    ++counts_.setBlendState;
    blend_ = state;
    if (factor) {
        // A factor that is not null must point to four floats; null means all ones, as in
        // Direct3D.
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
    // A zero count or a null array leaves the old values in viewport_, so viewport_ means
    // something only while hasViewport_ is true.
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

// Only the slots from start to start + count change; the others keep their views, unlike in
// setRenderTargets. A null array clears the range, and slots past the table's end are ignored.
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

// Slots outside the range keep their views. A texture left bound here goes on being refused by
// setShaderResources until its slot is overwritten or clearState is called.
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

// The three arrays are indexed from zero: with start 1 and count 2, buffers[0] goes to slot 1 and
// buffers[1] to slot 2. A null strides or offsets array sets zeros instead of keeping the earlier
// values.
void DeviceContext::setVertexBuffers(std::uint32_t start, std::uint32_t count, const std::shared_ptr<Buffer>* buffers,
                                     const std::uint32_t* strides, const std::uint32_t* offsets) {
    ++counts_.setVertexBuffers;
    for (std::uint32_t i = 0; i < count && start + i < kVertexBufferSlots; ++i) {
        vertexBuffers_[start + i] = buffers ? buffers[i] : nullptr;
        vertexStrides_[start + i] = strides ? strides[i] : 0;
        vertexOffsets_[start + i] = offsets ? offsets[i] : 0;
    }
}

// On success the GL context is current on the calling thread and out describes the texture; on
// failure out is untouched. out holds only the GL name, no reference, so the caller must keep the
// texture alive while using it.
bool DeviceContext::nativeTexture(const std::shared_ptr<Texture2D>& texture, NativeTexture& out) {
    if (!texture || texture->name_ == 0 || !begin()) return false;
    const Detail::FormatInfo* format = Detail::findFormat(texture->desc_.format);
    out.name = texture->name_;
    // A sample count of 0 or 1 gives 1 and the plain 2D target; a count of 4 gives the multisample
    // target.
    out.samples = static_cast<std::int32_t>(std::max<std::uint32_t>(texture->desc_.sampleDesc.count, 1));
    out.target = out.samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    out.internalFormat = format ? format->internalFormat : 0;
    out.width = static_cast<std::int32_t>(texture->desc_.width);
    out.height = static_cast<std::int32_t>(texture->desc_.height);
    return true;
}

// Resets the record of applied state and GL itself together, so that the two agree after other
// code has changed GL state on this context. The bindings recorded by the set... calls are left
// alone.
void DeviceContext::forgetAppliedState() {
    Detail::ThreadState* s = manager_->makeCurrent();
    if (!s) return;
    s->applied = Detail::AppliedState{};
    // A program made current with glUseProgram takes precedence over a bound program pipeline, so
    // it has to be cleared for the pipeline below to have effect.
    glUseProgram(0);
    glBindVertexArray(s->vertexArray);
    glBindProgramPipeline(s->pipeline);
    glBindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
    // This is Direct3D's clip-space convention; GL's own default is a lower-left origin with depth
    // from -1 to 1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // While a buffer is bound to either of these points, GL takes the pointers of pixel transfers
    // as offsets into that buffer.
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

std::shared_ptr<Fence> DeviceContext::signalFence() {
    if (!begin()) return nullptr;
    GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!sync) {
        // Without a sync object the wait happens here instead. The null result then stands for
        // work already done, and waitFence returns at once for it.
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
        // The timeout is in nanoseconds, so each round waits up to one second and the loop has no
        // overall limit. No flush flag is needed, because signalFence has already flushed.
        const GLenum result = glClientWaitSync(sync, 0, 1000000000ull);
        // GL_WAIT_FAILED also ends the loop, so a failed wait cannot spin forever.
        if (result != GL_TIMEOUT_EXPIRED) break;
    }
}

void DeviceContext::flush() {
    if (begin()) glFlush();
}

// Blocks until GL has completed the commands issued so far, where flush only sends them off.
void DeviceContext::finish() {
    if (begin()) glFinish();
}

}  // namespace Platform::Gpu
