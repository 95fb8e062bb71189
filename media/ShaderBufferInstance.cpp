/*
 * Forwards the requests of a script shader run to the wrapped image or frame: targets are set
 * through the Direct3D service, views come from the buffer itself, and sizes are read from it at
 * the time of the call. The copy path builds a new buffer of the same size in copy_, fills it on
 * the GPU and hands out a view of it; the next copy request replaces it.
 */
#include "media/ShaderBufferInstance.h"

#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/DeviceContext.h"

namespace Media {

// Defined here, where ResourceBuffer is a complete type: the header only declares it, and a
// unique_ptr can not delete an incomplete type.
ShaderBufferInstance::ShaderBufferInstance() = default;
ShaderBufferInstance::~ShaderBufferInstance() = default;

void ShaderResourceBuffer::setRenderTarget() { Direct3DService::Get().setResourceRenderTarget(buffer_); }

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& ShaderResourceBuffer::shaderResourceView() {
    return buffer_.createShaderResourceView();
}

const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& ShaderResourceBuffer::unorderedAccessView() {
    return buffer_.createUnorderedAccessView();
}

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& ShaderResourceBuffer::copyShaderResourceView() {
    copy_ = std::make_unique<ResourceBuffer>(buffer_.width, buffer_.height);
    // copyResource needs the same format and size on both sides, and the new buffer has the
    // constructor's default format. An image in another format is left to clone().
    if (copy_->texture && buffer_.texture && buffer_.format == copy_->format)
        Direct3DService::Get().context->copyResource(copy_->texture, buffer_.texture);
    else
        copy_ = buffer_.clone();
    return copy_->createShaderResourceView();
}

std::uint32_t ShaderResourceBuffer::width() const { return buffer_.width; }
std::uint32_t ShaderResourceBuffer::height() const { return buffer_.height; }

void ShaderRenderBuffer::setRenderTarget() { Direct3DService::Get().setRenderTarget(frame_); }

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& ShaderRenderBuffer::shaderResourceView() {
    return frame_.createShaderResourceView();
}

const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& ShaderRenderBuffer::unorderedAccessView() {
    return frame_.createUnorderedAccessView();
}

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& ShaderRenderBuffer::copyShaderResourceView() {
    Direct3DService& d3d = Direct3DService::Get();
    copy_ = std::make_unique<ResourceBuffer>(frame_.width, frame_.height);
    if (copy_->texture && frame_.texture) {
        // copyResource can not change the sample count, so a frame with, say, 4 samples per pixel
        // has to be resolved to one.
        if (frame_.sampleCount > 1)
            d3d.context->resolveSubresource(copy_->texture, 0, frame_.texture, 0,
                                            static_cast<Platform::Gpu::Format>(d3d.pixelFormat));
        else
            d3d.context->copyResource(copy_->texture, frame_.texture);
    }
    return copy_->createShaderResourceView();
}

std::uint32_t ShaderRenderBuffer::width() const { return frame_.width; }
std::uint32_t ShaderRenderBuffer::height() const { return frame_.height; }

}  // namespace Media
