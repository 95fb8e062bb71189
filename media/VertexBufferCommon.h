#pragma once
// Media::VertexBufferCommon: a CPU array of vertices together with the GPU vertex buffer made from it. The
// holder owns it by value; the GPU buffer is made by the first update (or by create) and replaced in place
// afterwards. Drawing it is Media::Direct3DService::drawVertexBuffer.
// Any thread may fill the CPU array; create and update use the device and the immediate context, so they
// run on the drawing thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/Resources.h"

namespace Media {

struct VertexBufferCommon {
    std::shared_ptr<Platform::Gpu::Buffer> buffer;  // null until first created
    std::uint32_t count = 0;                        // vertices
    std::uint32_t stride = 0;                       // bytes a vertex (28 or 40)
    std::uint32_t topology = 0;                     // 4 triangle list, 5 triangle strip
    std::vector<std::uint8_t> vertices;             // count × stride bytes

    VertexBufferCommon() = default;
    // A CPU array of count vertices of stride bytes, zeroed; no GPU buffer yet.
    VertexBufferCommon(std::uint32_t count, std::uint32_t topology, std::uint32_t stride);

    template <typename V>
    V* as() {
        return reinterpret_cast<V*>(vertices.data());
    }

    // Replaces the GPU buffer by one of count × stride bytes, filled from data when given. Throws the
    // HRESULT error "Direct3DService::Get().device->CreateBuffer" (the buffer stays null then), also for
    // zero bytes and for more bytes than a 32-bit size holds.
    void create(const void* data, std::uint32_t count, std::uint32_t stride);
    // Creates the GPU buffer from the CPU array the first time, then copies the whole array into it.
    void update();
    void release() { buffer.reset(); }
};

}  // namespace Media
