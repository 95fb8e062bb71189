#pragma once
// The views of a buffer's texture, made once on first use: a view of the whole texture in the buffer's
// format. A failed creation throws the failed call with the buffer's method as the place.
// Threads: as the buffers that use them (the drawing thread).

#include <cstdint>
#include <memory>

#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"

namespace Media::TextureViews {

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& shaderResource(
    Platform::Gpu::Device& device, const std::shared_ptr<Platform::Gpu::Texture2D>& texture, std::uint32_t format,
    std::shared_ptr<Platform::Gpu::ShaderResourceView>& view, const char* place);
const std::shared_ptr<Platform::Gpu::RenderTargetView>& renderTarget(
    Platform::Gpu::Device& device, const std::shared_ptr<Platform::Gpu::Texture2D>& texture, std::uint32_t format,
    Platform::Gpu::ViewDimension dimension, std::shared_ptr<Platform::Gpu::RenderTargetView>& view, const char* place);
const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& unorderedAccess(
    Platform::Gpu::Device& device, const std::shared_ptr<Platform::Gpu::Texture2D>& texture, std::uint32_t format,
    std::shared_ptr<Platform::Gpu::UnorderedAccessView>& view, const char* place);

}  // namespace Media::TextureViews
