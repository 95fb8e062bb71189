/*
 * Makes a constant buffer on the GPU and refills it whole from CPU memory, through the device and
 * context of the current Direct3DService.
 */
#include "media/ConstantBufferCommon.h"

#include "media/Direct3DService.h"
#include "system/Exception.h"

namespace Media {

void ConstantBufferCommon::create(ConstantBufferCommon& holder, const void* initialData, std::uint32_t byteSize) {
    Platform::Gpu::BufferDesc desc;
    desc.byteWidth = byteSize;
    desc.usage = Platform::Gpu::Usage::Default;
    desc.bindFlags = Platform::Gpu::Bind::ConstantBuffer;
    const Platform::Gpu::SubresourceData data{initialData, byteSize, 0};
    std::shared_ptr<Platform::Gpu::Buffer> buffer;
    const Platform::Gpu::HResult hr =
        Direct3DService::Get().device->createBuffer(desc, initialData ? &data : nullptr, &buffer);
    if (Platform::Gpu::failed(hr)) {
        throw System::Exception::fromHResult("Direct3DService::Get().device->CreateBuffer",
                                             "Media::ConstantBufferCommon::create", hr);
    }
    // Assigned only after success, so a failed create leaves the holder's old buffer in place.
    holder.buffer = std::move(buffer);
}

void ConstantBufferCommon::update(const void* data) {
    // Does nothing before create. The null box means the whole buffer, so data must hold all of
    // its bytes.
    if (buffer) Direct3DService::Get().context->updateSubresource(buffer, 0, nullptr, data, 0, 0);
}

}  // namespace Media
