/*
 * Each function works on a slot the caller owns: an empty slot is filled by a device call, a
 * filled one is handed back as it is. Nothing is kept here between calls, so the slot is the whole
 * cache, and its holder must empty it when the texture or format changes.
 */
#include "media/TextureViews.h"

#include "system/Exception.h"

namespace Media::TextureViews {

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& shaderResource(
    Platform::Gpu::Device& device, const std::shared_ptr<Platform::Gpu::Texture2D>& texture, std::uint32_t format,
    std::shared_ptr<Platform::Gpu::ShaderResourceView>& view, const char* place) {
    // Only the slot is tested: with a view present, texture and format are ignored, even if they
    // differ from those of the first call.
    if (!view) {
        Platform::Gpu::ShaderResourceViewDesc desc;
        // The number goes through unchecked, so it must already be a value of the Format
        // enumeration.
        desc.format = static_cast<Platform::Gpu::Format>(format);
        const Platform::Gpu::HResult hr = device.createShaderResourceView(texture, &desc, &view);
        if (Platform::Gpu::failed(hr))
            throw System::Exception::fromHResult("Direct3D.device->CreateShaderResourceView", place, hr);
    }
    // This refers to the caller's own slot, so resetting the slot changes what the reference
    // shows; copy the pointer to keep the view.
    return view;
}

const std::shared_ptr<Platform::Gpu::RenderTargetView>& renderTarget(
    Platform::Gpu::Device& device, const std::shared_ptr<Platform::Gpu::Texture2D>& texture, std::uint32_t format,
    Platform::Gpu::ViewDimension dimension, std::shared_ptr<Platform::Gpu::RenderTargetView>& view, const char* place) {
    if (!view) {
        Platform::Gpu::RenderTargetViewDesc desc;
        desc.format = static_cast<Platform::Gpu::Format>(format);
        // The dimension counts only at creation; a later call with another one still gets the
        // first view.
        desc.dimension = dimension;
        const Platform::Gpu::HResult hr = device.createRenderTargetView(texture, &desc, &view);
        if (Platform::Gpu::failed(hr))
            throw System::Exception::fromHResult("Direct3D.device->CreateRenderTargetView", place, hr);
    }
    return view;
}

const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& unorderedAccess(
    Platform::Gpu::Device& device, const std::shared_ptr<Platform::Gpu::Texture2D>& texture, std::uint32_t format,
    std::shared_ptr<Platform::Gpu::UnorderedAccessView>& view, const char* place) {
    if (!view) {
        Platform::Gpu::UnorderedAccessViewDesc desc;
        desc.format = static_cast<Platform::Gpu::Format>(format);
        const Platform::Gpu::HResult hr = device.createUnorderedAccessView(texture, &desc, &view);
        if (Platform::Gpu::failed(hr))
            throw System::Exception::fromHResult("Direct3D.device->CreateUnorderedAccessView", place, hr);
    }
    return view;
}

}  // namespace Media::TextureViews
