#pragma once
// The GPU device: creates textures, buffers, views, states, shaders and input layouts, and owns the one
// immediate context. It stands where a Direct3D 11 device stood (feature level 11_1 with the BGRA formats),
// over OpenGL 4.5 core on an EGL context (Mesa's software renderer where there is no GPU).
//
// Every creation returns an HRESULT-style code: S_OK, E_INVALIDARG for a description the rules forbid
// (a render-target view of a texture made without the render-target bind flag, a zero-sized buffer, an
// unknown format ...), E_OUTOFMEMORY, E_FAIL for a driver failure. The caller turns a failure into its
// exception with its own call text.
// Thread-safe: any thread may create and release objects at any time; only the immediate context is
// confined to one thread at a time (see DeviceContext).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Resources.h"

namespace Platform::Gpu {

namespace Detail {
class ContextManager;
}

class DeviceContext;

class Device {
public:
    // Creates a device. Fails with E_UNSUPPORTED when OpenGL 4.5 core is not available; *reason then says
    // what is missing.
    static HResult create(std::shared_ptr<Device>* device, std::string* reason);

    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    HResult createTexture2D(const Texture2DDesc& desc, const SubresourceData* initialData,
                            std::shared_ptr<Texture2D>* texture);
    HResult createBuffer(const BufferDesc& desc, const SubresourceData* initialData, std::shared_ptr<Buffer>* buffer);

    // desc may be null: a view of the whole resource in its own format.
    HResult createShaderResourceView(const std::shared_ptr<Resource>& resource, const ShaderResourceViewDesc* desc,
                                     std::shared_ptr<ShaderResourceView>* view);
    HResult createRenderTargetView(const std::shared_ptr<Resource>& resource, const RenderTargetViewDesc* desc,
                                   std::shared_ptr<RenderTargetView>* view);
    HResult createUnorderedAccessView(const std::shared_ptr<Resource>& resource, const UnorderedAccessViewDesc* desc,
                                      std::shared_ptr<UnorderedAccessView>* view);

    HResult createBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>* state);
    HResult createSamplerState(const SamplerDesc& desc, std::shared_ptr<SamplerState>* state);
    HResult createRasterizerState(const RasterizerDesc& desc, std::shared_ptr<RasterizerState>* state);

    // code is what compileShader produced (or bare SPIR-V); size in bytes.
    HResult createVertexShader(const void* code, std::size_t size, std::shared_ptr<VertexShader>* shader);
    HResult createPixelShader(const void* code, std::size_t size, std::shared_ptr<PixelShader>* shader);
    HResult createComputeShader(const void* code, std::size_t size, std::shared_ptr<ComputeShader>* shader);

    // Every input of the vertex shader's signature (system values aside) needs an element of the same
    // semantic name (any case) and index.
    HResult createInputLayout(const InputElementDesc* elements, std::uint32_t count, const void* vertexShaderCode,
                              std::size_t size, std::shared_ptr<InputLayout>* layout);

    HResult checkFormatSupport(Format format, std::uint32_t* support) const;
    // Rasterizer-ordered views are reported where the driver orders overlapping fragments (fragment shader
    // interlock or ordering); their shaders then run ordered, elsewhere unordered.
    FeatureDataOptions2 featureOptions2() const;
    const AdapterDesc& adapterDesc() const { return adapter_; }
    // The budget is the adapter's own memory; the usage is what the driver says is taken (its free-memory
    // query) or, where it has none (a software renderer), the bytes of this device's textures and buffers.
    HResult queryVideoMemoryInfo(VideoMemoryInfo* info) const;
    const std::string& driverVersion() const;

    DeviceContext& immediateContext() { return *context_; }
    // A context for one thread that draws beside the drawing thread (its own GL context, its own bound
    // state). Its textures and the drawing thread's are the same objects, so either reads the other's
    // results only after waiting for a fence (DeviceContext::signalFence). Storage it lets go is kept for
    // the drawing thread once its own commands are done, as for any other thread. Used by one thread at
    // a time; made and destroyed on any.
    std::unique_ptr<DeviceContext> createSideContext();

    // The last reason a creation failed on this thread (the driver's words), for the log.
    static const std::string& lastFailure();

private:
    Device() = default;
    HResult createShader(ShaderStage stage, const void* code, std::size_t size,
                         std::shared_ptr<Detail::ShaderProgram>* program);

    std::shared_ptr<Detail::ContextManager> manager_;
    std::unique_ptr<DeviceContext> context_;
    AdapterDesc adapter_;
    bool orderedViews_ = false;  // the context orders fragments: rasterizer-ordered views work
};

}  // namespace Platform::Gpu
