/*
 * Vertices are prepared in the CPU array, and update carries them to the GPU, going through create
 * while no buffer exists. A direct create changes count and stride but leaves the CPU array alone,
 * so the array must hold at least that many bytes before the next update.
 */
#include "media/VertexBufferCommon.h"

#include "media/Direct3DService.h"
#include "system/Exception.h"

namespace Media {

VertexBufferCommon::VertexBufferCommon(std::uint32_t count, std::uint32_t topology, std::uint32_t stride)
    : count(count), stride(stride), topology(topology), vertices(std::size_t(count) * stride, 0) {}

void VertexBufferCommon::create(const void* data, std::uint32_t newCount, std::uint32_t newStride) {
    // Dropped first, so that a throw below leaves null and the next update tries creation again.
    buffer.reset();
    count = newCount;
    stride = newStride;
    // A size past what a buffer can address would wrap round to a small buffer that the draw of count
    // vertices then reads beyond.
    const std::uint64_t bytes = std::uint64_t(newCount) * newStride;
    // For example, 153391690 vertices of 28 bytes make 4294967320, which would wrap to 24 in 32
    // bits.
    if (bytes > UINT32_MAX) {
        throw System::Exception::fromHResult("Direct3DService::Get().device->CreateBuffer",
                                             "Media::VertexBufferCommon::create", Platform::Gpu::E_INVALIDARG);
    }
    Platform::Gpu::BufferDesc desc;
    desc.byteWidth = static_cast<std::uint32_t>(bytes);
    // Default usage permits the updateSubresource call in update; an immutable buffer would not.
    desc.usage = Platform::Gpu::Usage::Default;
    desc.bindFlags = Platform::Gpu::Bind::VertexBuffer;
    const Platform::Gpu::SubresourceData initial{data, desc.byteWidth, 0};
    std::shared_ptr<Platform::Gpu::Buffer> made;
    const Platform::Gpu::HResult hr =
        Direct3DService::Get().device->createBuffer(desc, data ? &initial : nullptr, &made);
    if (Platform::Gpu::failed(hr)) {
        throw System::Exception::fromHResult("Direct3DService::Get().device->CreateBuffer",
                                             "Media::VertexBufferCommon::create", hr);
    }
    buffer = std::move(made);
}

void VertexBufferCommon::update() {
    if (!buffer) {
        create(vertices.data(), count, stride);
        return;
    }
    // The null box means the whole buffer, and the pitches are 0 because a buffer has no rows.
    Direct3DService::Get().context->updateSubresource(buffer, 0, nullptr, vertices.data(), 0, 0);
}

}  // namespace Media
