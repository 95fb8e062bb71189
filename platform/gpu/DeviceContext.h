#pragma once
// The immediate context of a device: the pipeline state (render targets, shaders, resources, samplers,
// constant buffers, unordered-access views, blend, rasterizer, viewport, vertex input) and the commands
// that use it (draw, dispatch, clears, copies, updates, read-back).
//
// It keeps Direct3D's conventions on top of OpenGL: image row 0 is the top row, pixel centres lie at +0.5,
// clip-space depth runs from 0 to 1, a texture bound as a render target or unordered-access view is unbound
// from the shader-resource slots (and a shader-resource binding of a texture that is a current target
// binds nothing), a slot without a view reads zero, constants follow HLSL packing, and writes through
// unordered-access views are visible to the next draw or dispatch.
//
// State is recorded by the set... calls and handed to OpenGL only by draw and dispatch, for the state the
// shaders bound there actually use, and only where it differs from what that GL context already has.
// Not thread-safe: one thread at a time (the drawing thread). Using it from another thread is allowed but
// costs that thread a GL context of its own.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Resources.h"

namespace Platform::Gpu {

namespace Detail {
class ContextManager;
struct ThreadState;
}  // namespace Detail

class DeviceContext {
public:
    static constexpr std::uint32_t kShaderResourceSlots = 16;
    static constexpr std::uint32_t kSamplerSlots = 16;
    static constexpr std::uint32_t kConstantBufferSlots = 16;
    static constexpr std::uint32_t kUnorderedAccessSlots = 16;
    static constexpr std::uint32_t kRenderTargetSlots = 8;
    static constexpr std::uint32_t kVertexBufferSlots = 16;

    // How often each kind of call was made: the bound-state caches of the media layer are judged by it.
    struct CallCounts {
        std::uint64_t setRenderTargets = 0;
        std::uint64_t setBlendState = 0;
        std::uint64_t setRasterizerState = 0;
        std::uint64_t setViewports = 0;
        std::uint64_t setVertexShader = 0;
        std::uint64_t setPixelShader = 0;
        std::uint64_t setComputeShader = 0;
        std::uint64_t setShaderResources = 0;
        std::uint64_t setSamplers = 0;
        std::uint64_t setConstantBuffers = 0;
        std::uint64_t setUnorderedAccessViews = 0;
        std::uint64_t setInputLayout = 0;
        std::uint64_t setPrimitiveTopology = 0;
        std::uint64_t setVertexBuffers = 0;
        std::uint64_t draw = 0;
        std::uint64_t dispatch = 0;
    };

    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Output merger. Unordered-access views of pixel shaders share the numbering with the targets: the first
    // one is register u<uavStart>.
    void setRenderTargets(std::uint32_t count, const std::shared_ptr<RenderTargetView>* views);
    void setRenderTargetsAndUnorderedAccessViews(std::uint32_t targetCount,
                                                 const std::shared_ptr<RenderTargetView>* targets,
                                                 std::uint32_t uavStart, std::uint32_t uavCount,
                                                 const std::shared_ptr<UnorderedAccessView>* uavs);
    // factor null means (1, 1, 1, 1).
    void setBlendState(const std::shared_ptr<BlendState>& state, const float* factor, std::uint32_t sampleMask);
    void setRasterizerState(const std::shared_ptr<RasterizerState>& state);
    void setViewports(std::uint32_t count, const Viewport* viewports);

    void setVertexShader(const std::shared_ptr<VertexShader>& shader);
    void setPixelShader(const std::shared_ptr<PixelShader>& shader);
    void setComputeShader(const std::shared_ptr<ComputeShader>& shader);

    void setShaderResources(ShaderStage stage, std::uint32_t start, std::uint32_t count,
                            const std::shared_ptr<ShaderResourceView>* views);
    void setSamplers(ShaderStage stage, std::uint32_t start, std::uint32_t count,
                     const std::shared_ptr<SamplerState>* samplers);
    void setConstantBuffers(ShaderStage stage, std::uint32_t start, std::uint32_t count,
                            const std::shared_ptr<Buffer>* buffers);
    void setComputeUnorderedAccessViews(std::uint32_t start, std::uint32_t count,
                                        const std::shared_ptr<UnorderedAccessView>* views);

    void setInputLayout(const std::shared_ptr<InputLayout>& layout);
    void setPrimitiveTopology(PrimitiveTopology topology);
    void setVertexBuffers(std::uint32_t start, std::uint32_t count, const std::shared_ptr<Buffer>* buffers,
                          const std::uint32_t* strides, const std::uint32_t* offsets);

    void draw(std::uint32_t vertexCount, std::uint32_t startVertex);
    void dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z);

    void clearRenderTargetView(const std::shared_ptr<RenderTargetView>& view, const float color[4]);
    // rects null (or count 0) clears the whole view; rectangles are clipped to the view.
    void clearView(const std::shared_ptr<RenderTargetView>& view, const float color[4], const Rect* rects,
                   std::uint32_t count);
    void clearView(const std::shared_ptr<UnorderedAccessView>& view, const float color[4], const Rect* rects,
                   std::uint32_t count);
    void clearUnorderedAccessViewFloat(const std::shared_ptr<UnorderedAccessView>& view, const float values[4]);

    // Copies need resources of the same size and format (the region copy: a region inside both); anything
    // else copies nothing, as Direct3D drops such calls.
    void copyResource(const std::shared_ptr<Resource>& target, const std::shared_ptr<Resource>& source);
    void copySubresourceRegion(const std::shared_ptr<Resource>& target, std::uint32_t targetSubresource,
                               std::uint32_t x, std::uint32_t y, std::uint32_t z,
                               const std::shared_ptr<Resource>& source, std::uint32_t sourceSubresource,
                               const Box* box);
    void resolveSubresource(const std::shared_ptr<Resource>& target, std::uint32_t targetSubresource,
                            const std::shared_ptr<Resource>& source, std::uint32_t sourceSubresource, Format format);
    void updateSubresource(const std::shared_ptr<Resource>& resource, std::uint32_t subresource, const Box* box,
                           const void* data, std::uint32_t rowPitch, std::uint32_t depthPitch);

    // The whole of a single-sampled texture read into the caller's memory, rowPitch bytes a row (at least
    // the row's bytes): what a copy into a staging texture and a map give, without the staging memory and
    // the second copy. Waits for the GPU.
    HResult readTexture(const std::shared_ptr<Texture2D>& texture, void* data, std::uint32_t rowPitch);
    // The same for rows firstRow to firstRow + rowCount - 1 only, the first of them at data. A reader on
    // another thread takes the frame a band at a time: a read holds the driver's texture lock of the whole
    // share group, and a frame's read at once would hold back the drawing thread's texture calls meanwhile.
    HResult readTextureRows(const std::shared_ptr<Texture2D>& texture, std::uint32_t firstRow, std::uint32_t rowCount,
                            void* data, std::uint32_t rowPitch);

    // Staging textures (read) and dynamic or staging buffers.
    HResult map(const std::shared_ptr<Resource>& resource, std::uint32_t subresource, MapType type, std::uint32_t flags,
                MappedSubresource* mapped);
    void unmap(const std::shared_ptr<Resource>& resource, std::uint32_t subresource);

    // A fence behind every command given so far, handed to the driver at once, so that a context on
    // another thread can wait for this one's results (null when the driver gives none: then everything so
    // far is finished before the call returns).
    std::shared_ptr<Fence> signalFence();
    // Waits on the calling thread until the fence's commands are done (at once for null). A context reads
    // what another context drew only after waiting for a fence the drawing one signalled after the draw.
    void waitFence(const std::shared_ptr<Fence>& fence);

    // Hands queued work to the driver; finish also waits for it.
    void flush();
    void finish();
    // Unbinds everything and restores the default states.
    void clearState();

    const CallCounts& callCounts() const { return counts_; }

    // For foreign code that draws with OpenGL on this thread (filter plug-ins): the GL description of a
    // texture, with this thread's context made current. False for a texture without GL storage (staging)
    // or when no context can be made.
    struct NativeTexture {
        std::uint32_t name = 0;
        std::uint32_t target = 0;
        std::uint32_t internalFormat = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t samples = 1;
    };
    bool nativeTexture(const std::shared_ptr<Texture2D>& texture, NativeTexture& out);
    // After foreign GL code ran on this thread: forgets what was last handed to OpenGL, so that the next
    // call sets everything again, and restores the context settings the layer relies on.
    void forgetAppliedState();

private:
    friend class Device;
    // drawing: the device's immediate context, whose thread is the drawing thread; the others are the
    // contexts of threads that draw beside it (Device::createSideContext).
    DeviceContext(std::shared_ptr<Detail::ContextManager> manager, bool orderedViews, bool drawing);

    struct StageState {
        std::array<std::shared_ptr<ShaderResourceView>, kShaderResourceSlots> views;
        std::array<std::shared_ptr<SamplerState>, kSamplerSlots> samplers;
        std::array<std::shared_ptr<Buffer>, kConstantBufferSlots> constants;
    };

    Detail::ThreadState* begin();
    void unbindShaderResourcesOf(const Texture2D* texture);
    bool isTarget(const Texture2D* texture) const;
    bool applyFramebuffer(Detail::ThreadState* s);
    void applyResources(Detail::ThreadState* s, ShaderStage stage, const Shader& shader);
    void applyImages(Detail::ThreadState* s, const Shader& shader,
                     const std::array<std::shared_ptr<UnorderedAccessView>, kUnorderedAccessSlots>& uavs);
    void applyBlend(Detail::ThreadState* s, std::uint32_t targetMask);
    void applyRasterizer(Detail::ThreadState* s);
    void applyViewport(Detail::ThreadState* s);
    void applyVertexInput(Detail::ThreadState* s);
    void ensureDefaults();

    std::shared_ptr<Detail::ContextManager> manager_;
    bool orderedViews_;  // pixel programs with rasterizer-ordered images draw their ordered variant
    bool drawing_;       // the immediate context: its thread is the device's drawing thread
    std::array<std::shared_ptr<RenderTargetView>, kRenderTargetSlots> targets_{};
    std::array<std::shared_ptr<UnorderedAccessView>, kUnorderedAccessSlots> pixelUavs_{};
    std::array<std::shared_ptr<UnorderedAccessView>, kUnorderedAccessSlots> computeUavs_{};
    std::shared_ptr<BlendState> blend_;
    std::array<float, 4> blendFactor_{1, 1, 1, 1};
    std::shared_ptr<RasterizerState> rasterizer_;
    Viewport viewport_{};
    bool hasViewport_ = false;
    std::shared_ptr<VertexShader> vertexShader_;
    std::shared_ptr<PixelShader> pixelShader_;
    std::shared_ptr<ComputeShader> computeShader_;
    std::array<StageState, 3> stages_{};
    std::shared_ptr<InputLayout> inputLayout_;
    PrimitiveTopology topology_ = PrimitiveTopology::Undefined;
    std::array<std::shared_ptr<Buffer>, kVertexBufferSlots> vertexBuffers_{};
    std::array<std::uint32_t, kVertexBufferSlots> vertexStrides_{};
    std::array<std::uint32_t, kVertexBufferSlots> vertexOffsets_{};
    // Stand-ins that make an empty slot read zero, as Direct3D's empty slots do.
    std::uint32_t blackTexture_ = 0;
    std::uint32_t defaultSampler_ = 0;
    std::uint32_t zeroBuffer_ = 0;
    std::uint64_t blackSerial_ = 0, defaultSamplerSerial_ = 0, zeroSerial_ = 0;
    CallCounts counts_;
};

}  // namespace Platform::Gpu
