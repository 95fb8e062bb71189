/*
 * Makes a texture the CPU can read and keeps it mapped for the lifetime of a Read, whose
 * constructor and destructor pair the map with the unmap.
 */
#include "media/CpuAccessBuffer.h"

#include "media/Direct3DService.h"
#include "system/Exception.h"

namespace Media {

CpuAccessBuffer::CpuAccessBuffer(std::uint32_t width, std::uint32_t height, std::uint32_t format) {
    Platform::Gpu::Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = static_cast<Platform::Gpu::Format>(format);
    desc.usage = Platform::Gpu::Usage::Staging;
    // A staging texture cannot be bound to the pipeline, so it takes no bind flags.
    desc.bindFlags = 0;
    desc.cpuAccessFlags = Platform::Gpu::CpuAccess::Read;
    const Platform::Gpu::HResult hr = Direct3DService::Get().device->createTexture2D(desc, nullptr, &texture);
    if (Platform::Gpu::failed(hr)) {
        throw System::Exception::fromHResult("Direct3DService::Get().device->CreateTexture2D",
                                             "Media::CpuAccessBuffer::CpuAccessBuffer", hr);
    }
}

CpuAccessBuffer::Read::Read(CpuAccessBuffer& buffer) : buffer_(buffer) {
    Platform::Gpu::MappedSubresource mapped;
    const Platform::Gpu::HResult hr =
        Direct3DService::Get().context->map(buffer.texture, 0, Platform::Gpu::MapType::Read, 0, &mapped);
    if (Platform::Gpu::failed(hr)) {
        // A throw here leaves no finished Read, so the destructor does not run and never unmaps a
        // texture that was not mapped.
        throw System::Exception::fromHResult("Direct3D.context->Map", "Media::CpuAccessBuffer::Read", hr);
    }
    data_ = static_cast<const std::uint8_t*>(mapped.data);
    // Rows may be padded: row y starts at data + y * rowPitch.
    rowPitch_ = mapped.rowPitch;
}

CpuAccessBuffer::Read::~Read() { Direct3DService::Get().context->unmap(buffer_.texture, 0); }

}  // namespace Media
