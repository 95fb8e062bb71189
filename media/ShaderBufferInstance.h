#pragma once
// Media::ShaderBufferInstance: one buffer a script shader run binds, over either an image
// (ShaderResourceBuffer) or the frame (ShaderRenderBuffer), so that a run treats both alike: as the only
// render target, as a resource, as an unordered-access view, or through a private copy when the same
// buffer is also the run's output (a buffer is never bound as a resource and a target at once). The
// wrapped buffer is not owned; the private copy is. Drawing thread only.

#include <cstdint>
#include <memory>

#include "platform/gpu/Resources.h"

namespace Media {

class RenderBuffer;
class ResourceBuffer;

class ShaderBufferInstance {
public:
    virtual ~ShaderBufferInstance();
    ShaderBufferInstance(const ShaderBufferInstance&) = delete;
    ShaderBufferInstance& operator=(const ShaderBufferInstance&) = delete;

    virtual void setRenderTarget() = 0;
    virtual const std::shared_ptr<Platform::Gpu::ShaderResourceView>& shaderResourceView() = 0;
    virtual const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& unorderedAccessView() = 0;
    // The view of a fresh copy of the buffer's current content (replacing any earlier copy).
    virtual const std::shared_ptr<Platform::Gpu::ShaderResourceView>& copyShaderResourceView() = 0;
    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
    // The identity of the wrapped buffer, by which aliasing is found.
    virtual const void* buffer() const = 0;

protected:
    ShaderBufferInstance();
    std::unique_ptr<ResourceBuffer> copy_;
};

class ShaderResourceBuffer final : public ShaderBufferInstance {
public:
    explicit ShaderResourceBuffer(ResourceBuffer& buffer) : buffer_(buffer) {}
    void setRenderTarget() override;
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& shaderResourceView() override;
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& unorderedAccessView() override;
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& copyShaderResourceView() override;
    std::uint32_t width() const override;
    std::uint32_t height() const override;
    const void* buffer() const override { return &buffer_; }

private:
    ResourceBuffer& buffer_;
};

class ShaderRenderBuffer final : public ShaderBufferInstance {
public:
    explicit ShaderRenderBuffer(RenderBuffer& frame) : frame_(frame) {}
    void setRenderTarget() override;
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& shaderResourceView() override;
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& unorderedAccessView() override;
    // A multisampled frame is resolved into the copy; a single-sampled one copied whole.
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& copyShaderResourceView() override;
    std::uint32_t width() const override;
    std::uint32_t height() const override;
    const void* buffer() const override { return &frame_; }

private:
    RenderBuffer& frame_;
};

}  // namespace Media
