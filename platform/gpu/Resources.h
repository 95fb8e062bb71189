#pragma once
// The objects a device creates: textures and buffers, the views through which passes see them, the three
// kinds of fixed-function state, shaders and input layouts. They are held by shared pointers (a view keeps
// its resource alive, as Direct3D's references do) and may be created and released on any thread; the
// immediate context uses them on the drawing thread.
// Every object has a serial number unique in the process, which the bound-state caches compare.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/ShaderReflection.h"

namespace Platform::Gpu {

namespace Detail {
class ContextManager;
struct ShaderProgram;
}  // namespace Detail

class Device;
class DeviceContext;

class DeviceChild {
public:
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;
    virtual ~DeviceChild();
    std::uint64_t serial() const { return serial_; }

protected:
    explicit DeviceChild(std::shared_ptr<Detail::ContextManager> manager);
    std::shared_ptr<Detail::ContextManager> manager_;

private:
    std::uint64_t serial_;
};

class Resource : public DeviceChild {
public:
    enum class Dimension { Buffer, Texture2D };
    Dimension dimension() const { return dimension_; }

protected:
    Resource(std::shared_ptr<Detail::ContextManager> manager, Dimension dimension)
        : DeviceChild(std::move(manager)), dimension_(dimension) {}

private:
    Dimension dimension_;
};

class Texture2D final : public Resource {
public:
    ~Texture2D() override;
    const Texture2DDesc& desc() const { return desc_; }

private:
    friend class Device;
    friend class DeviceContext;
    Texture2D(std::shared_ptr<Detail::ContextManager> manager, const Texture2DDesc& desc)
        : Resource(std::move(manager), Dimension::Texture2D), desc_(desc) {}

    Texture2DDesc desc_;
    std::uint32_t name_ = 0;  // GL texture; 0 for a staging texture
    // The memory of a staging texture; left uninitialised, as a staging texture's contents are until
    // something is copied in (read-backs fill it whole, so no time goes into clearing it first).
    std::unique_ptr<std::uint8_t[]> staging_;
    std::size_t stagingSize_ = 0;
    std::uint32_t stagingPitch_ = 0;
    bool mapped_ = false;
};

// A point in one context's stream of commands that another thread's context can wait for: Direct3D's
// event query. Made by DeviceContext::signalFence, waited for by DeviceContext::waitFence.
class Fence final : public DeviceChild {
public:
    ~Fence() override;

private:
    friend class DeviceContext;
    Fence(std::shared_ptr<Detail::ContextManager> manager, void* sync) : DeviceChild(std::move(manager)), sync_(sync) {}

    void* sync_ = nullptr;  // GLsync, shared by every context of the device
};

class Buffer final : public Resource {
public:
    ~Buffer() override;
    const BufferDesc& desc() const { return desc_; }

private:
    friend class Device;
    friend class DeviceContext;
    Buffer(std::shared_ptr<Detail::ContextManager> manager, const BufferDesc& desc)
        : Resource(std::move(manager), Dimension::Buffer), desc_(desc) {}

    BufferDesc desc_;
    std::uint32_t name_ = 0;
    // Constant buffers keep their bytes on the CPU too: programs whose constants HLSL packs differently
    // from std140 get a repacked copy at draw time.
    std::vector<std::uint8_t> shadow_;
    std::uint64_t version_ = 0;
};

class ShaderResourceView final : public DeviceChild {
public:
    const ShaderResourceViewDesc& desc() const { return desc_; }
    const std::shared_ptr<Resource>& resource() const { return resource_; }

private:
    friend class Device;
    friend class DeviceContext;
    ShaderResourceView(std::shared_ptr<Detail::ContextManager> manager, std::shared_ptr<Texture2D> texture,
                       const ShaderResourceViewDesc& desc)
        : DeviceChild(std::move(manager)), resource_(texture), texture_(std::move(texture)), desc_(desc) {}

    std::shared_ptr<Resource> resource_;
    std::shared_ptr<Texture2D> texture_;
    ShaderResourceViewDesc desc_;
};

class RenderTargetView final : public DeviceChild {
public:
    const RenderTargetViewDesc& desc() const { return desc_; }
    const std::shared_ptr<Resource>& resource() const { return resource_; }

private:
    friend class Device;
    friend class DeviceContext;
    RenderTargetView(std::shared_ptr<Detail::ContextManager> manager, std::shared_ptr<Texture2D> texture,
                     const RenderTargetViewDesc& desc)
        : DeviceChild(std::move(manager)), resource_(texture), texture_(std::move(texture)), desc_(desc) {}

    std::shared_ptr<Resource> resource_;
    std::shared_ptr<Texture2D> texture_;
    RenderTargetViewDesc desc_;
};

class UnorderedAccessView final : public DeviceChild {
public:
    const UnorderedAccessViewDesc& desc() const { return desc_; }
    const std::shared_ptr<Resource>& resource() const { return resource_; }

private:
    friend class Device;
    friend class DeviceContext;
    UnorderedAccessView(std::shared_ptr<Detail::ContextManager> manager, std::shared_ptr<Texture2D> texture,
                        const UnorderedAccessViewDesc& desc)
        : DeviceChild(std::move(manager)), resource_(texture), texture_(std::move(texture)), desc_(desc) {}

    std::shared_ptr<Resource> resource_;
    std::shared_ptr<Texture2D> texture_;
    UnorderedAccessViewDesc desc_;
};

class BlendState final : public DeviceChild {
public:
    const BlendDesc& desc() const { return desc_; }
    // True when a target blends with the second output of the pixel shader.
    bool dualSource() const { return dualSource_; }

private:
    friend class Device;
    friend class DeviceContext;
    BlendState(std::shared_ptr<Detail::ContextManager> manager, const BlendDesc& desc, bool dualSource)
        : DeviceChild(std::move(manager)), desc_(desc), dualSource_(dualSource) {}

    BlendDesc desc_;
    bool dualSource_;
};

class SamplerState final : public DeviceChild {
public:
    ~SamplerState() override;
    const SamplerDesc& desc() const { return desc_; }

private:
    friend class Device;
    friend class DeviceContext;
    SamplerState(std::shared_ptr<Detail::ContextManager> manager, const SamplerDesc& desc)
        : DeviceChild(std::move(manager)), desc_(desc) {}

    SamplerDesc desc_;
    std::uint32_t name_ = 0;
};

class RasterizerState final : public DeviceChild {
public:
    const RasterizerDesc& desc() const { return desc_; }

private:
    friend class Device;
    friend class DeviceContext;
    RasterizerState(std::shared_ptr<Detail::ContextManager> manager, const RasterizerDesc& desc)
        : DeviceChild(std::move(manager)), desc_(desc) {}

    RasterizerDesc desc_;
};

// A vertex, pixel or compute shader: the code, what it binds, and its GL programs (one per variant of the
// image formats and of dual-source output, made when first drawn).
class Shader : public DeviceChild {
public:
    ~Shader() override;
    ShaderStage stage() const;
    const ShaderReflection& reflection() const;

protected:
    Shader(std::shared_ptr<Detail::ContextManager> manager, std::shared_ptr<Detail::ShaderProgram> program);

private:
    friend class Device;
    friend class DeviceContext;
    friend class InputLayout;
    std::shared_ptr<Detail::ShaderProgram> program_;
};

class VertexShader final : public Shader {
private:
    friend class Device;
    using Shader::Shader;
};

class PixelShader final : public Shader {
private:
    friend class Device;
    using Shader::Shader;
};

class ComputeShader final : public Shader {
private:
    friend class Device;
    using Shader::Shader;
};

class InputLayout final : public DeviceChild {
public:
    struct Attribute {
        std::uint32_t location = 0;  // vertex shader input
        std::uint32_t slot = 0;      // vertex buffer slot
        std::uint32_t offset = 0;
        std::uint32_t components = 0;
        std::uint32_t glType = 0;
        bool integer = false;
        bool perInstance = false;
        std::uint32_t stepRate = 0;
    };
    const std::vector<InputElementDesc>& elements() const { return elements_; }
    const std::vector<Attribute>& attributes() const { return attributes_; }

private:
    friend class Device;
    friend class DeviceContext;
    InputLayout(std::shared_ptr<Detail::ContextManager> manager, std::vector<InputElementDesc> elements,
                std::vector<Attribute> attributes)
        : DeviceChild(std::move(manager)), elements_(std::move(elements)), attributes_(std::move(attributes)) {}

    std::vector<InputElementDesc> elements_;
    std::vector<Attribute> attributes_;
};

}  // namespace Platform::Gpu
