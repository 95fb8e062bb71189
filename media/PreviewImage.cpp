/*
 * Turns a finished frame into the preview's CPU image. A multisampled frame is resolved first;
 * both cases then meet in copyFromView, which draws the view into a temporary RGBA target and
 * reads that back into image_. The callbacks given to write and read get the same image, under the
 * same mutex as the read-back.
 */
#include "media/PreviewImage.h"

#include <cstdint>
#include <vector>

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
        // RenderBuffer gives a multisampled texture no shader-resource binding, so a one-sample
        // copy has to supply the view.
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

    // Read straight into the image, with no staging texture and no second copy. The first row is read
    // outside the lock: it waits for the GPU to finish the frame, so that the preview window's reads wait
    // only for the copy of the rows.
    Platform::Gpu::DeviceContext& context = *target.service->context;
    // Four bytes a pixel without padding: a width of 1920 gives 7680.
    const std::uint32_t pitch = width * 4;
    std::vector<std::uint8_t> firstRow(pitch);
    // A failure here throws before the lock is taken, so the previous preview stays whole.
    if (Platform::Gpu::failed(context.readTextureRows(target.texture, 0, 1, firstRow.data(), pitch)))
        throw System::Exception::fromMessage("Media::PreviewImage::copyFromView", "the frame was not read.", nullptr);
    const std::lock_guard<std::mutex> lock(mutex_);
    image_.allocate(width, height, pitch);
    if (Platform::Gpu::failed(context.readTexture(target.texture, image_.data(), pitch)))
        throw System::Exception::fromMessage("Media::PreviewImage::copyFromView", "the frame was not read.", nullptr);
}

void PreviewImage::write(const std::function<void(ImageBuffer& image)>& writer) {
    // The lock lasts for the whole callback and std::mutex is not recursive: writer must not call
    // back into this object's read, write or copy methods.
    const std::lock_guard<std::mutex> lock(mutex_);
    writer(image_);
}

void PreviewImage::read(const std::function<void(const ImageBuffer& image)>& reader) const {
    // reader must not keep pointers into the image, since the next frame may resize or overwrite
    // it.
    const std::lock_guard<std::mutex> lock(mutex_);
    reader(image_);
}

}  // namespace Media
