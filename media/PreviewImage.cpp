#include "media/PreviewImage.h"

#include <cstring>

#include "media/CpuAccessBuffer.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "system/Exception.h"

namespace Media {

PreviewImage::PreviewImage() = default;

void PreviewImage::copyFromRenderBuffer(RenderBuffer& frame) {
    if (frame.sampleCount != 1) {
        Direct3DService& d3d = *frame.service;
        ResourceBuffer resolved(frame.width, frame.height);
        d3d.context->resolveSubresource(resolved.texture, 0, frame.texture, 0,
                                        static_cast<Platform::Gpu::Format>(d3d.pixelFormat));
        copyFromView(resolved.createShaderResourceView(), frame.width, frame.height);
        return;
    }
    copyFromView(frame.createShaderResourceView(), frame.width, frame.height);
}

void PreviewImage::copyFromView(const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view, std::uint32_t width,
                                std::uint32_t height) {
    Shader::BuiltinShaderList* shaders = Shader::BuiltinShaderList::current();
    if (!shaders) {
        throw System::Exception::fromMessage("Media::PreviewImage::copyFromView", "built-in shader set not loaded.",
                                             nullptr);
    }
    RenderBuffer target(ImageFormat::kRGBA);
    target.createTexture2D(width, height);
    shaders->pixelShader(2).drawViewToRender(target, view, nullptr);

    CpuAccessBuffer staging(width, height, ImageFormat::kRGBA);
    target.service->context->copyResource(staging.texture, target.texture);
    CpuAccessBuffer::Read read(staging);
    const std::lock_guard<std::mutex> lock(mutex_);
    image_.allocate(width, height, read.rowPitch());
    std::memcpy(image_.data(), read.data(), image_.size);
}

void PreviewImage::write(const std::function<void(ImageBuffer& image)>& writer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    writer(image_);
}

void PreviewImage::read(const std::function<void(const ImageBuffer& image)>& reader) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    reader(image_);
}

}  // namespace Media
