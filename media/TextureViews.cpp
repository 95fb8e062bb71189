#include "media/TextureViews.h"

#include "system/Exception.h"

namespace Media::TextureViews {

const std::shared_ptr<Gpu::ShaderResourceView>& shaderResource(Gpu::Device& device,
                                                               const std::shared_ptr<Gpu::Texture2D>& texture,
                                                               std::uint32_t format,
                                                               std::shared_ptr<Gpu::ShaderResourceView>& view,
                                                               const char* place) {
    if (!view) {
        Gpu::ShaderResourceViewDesc desc;
        desc.format = static_cast<Gpu::Format>(format);
        const Gpu::HResult hr = device.createShaderResourceView(texture, &desc, &view);
        if (Gpu::failed(hr))
            throw System::Exception::fromHResult("Direct3D.device->CreateShaderResourceView", place, hr);
    }
    return view;
}

const std::shared_ptr<Gpu::RenderTargetView>& renderTarget(Gpu::Device& device,
                                                           const std::shared_ptr<Gpu::Texture2D>& texture,
                                                           std::uint32_t format, Gpu::ViewDimension dimension,
                                                           std::shared_ptr<Gpu::RenderTargetView>& view,
                                                           const char* place) {
    if (!view) {
        Gpu::RenderTargetViewDesc desc;
        desc.format = static_cast<Gpu::Format>(format);
        desc.dimension = dimension;
        const Gpu::HResult hr = device.createRenderTargetView(texture, &desc, &view);
        if (Gpu::failed(hr)) throw System::Exception::fromHResult("Direct3D.device->CreateRenderTargetView", place, hr);
    }
    return view;
}

const std::shared_ptr<Gpu::UnorderedAccessView>& unorderedAccess(Gpu::Device& device,
                                                                 const std::shared_ptr<Gpu::Texture2D>& texture,
                                                                 std::uint32_t format,
                                                                 std::shared_ptr<Gpu::UnorderedAccessView>& view,
                                                                 const char* place) {
    if (!view) {
        Gpu::UnorderedAccessViewDesc desc;
        desc.format = static_cast<Gpu::Format>(format);
        const Gpu::HResult hr = device.createUnorderedAccessView(texture, &desc, &view);
        if (Gpu::failed(hr))
            throw System::Exception::fromHResult("Direct3D.device->CreateUnorderedAccessView", place, hr);
    }
    return view;
}

}  // namespace Media::TextureViews
