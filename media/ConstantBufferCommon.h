#pragma once
// Media::ConstantBufferCommon: the GPU side of a constant buffer; Media::ConstantBuffer<T> pairs it with the
// CPU copy of the constants (a struct laid out by the HLSL packing rules). A pass fills `data`, calls
// update() (one whole-buffer update) and hands the holder to a draw of Media::PixelShader, which binds it
// at pixel slot b0.
// Created on any thread; updated and bound on the drawing thread.

#include <cstdint>
#include <memory>

#include "platform/gpu/Resources.h"

namespace Media {

struct ConstantBufferCommon {
    std::shared_ptr<Platform::Gpu::Buffer> buffer;

    // Replaces the buffer by a new one of byteSize bytes (default usage, constant-buffer binding, no CPU
    // access), filled from initialData when given. Throws the HRESULT exception on failure.
    static void create(ConstantBufferCommon& holder, const void* initialData, std::uint32_t byteSize);
    void create(const void* initialData, std::uint32_t byteSize) { create(*this, initialData, byteSize); }
    // Copies the whole buffer's bytes from data.
    void update(const void* data);
};

template <typename T>
struct ConstantBuffer : ConstantBufferCommon {
    static_assert(sizeof(T) % 16 == 0, "constant buffers are whole 16-byte registers");
    T data{};

    void create() { ConstantBufferCommon::create(nullptr, sizeof(T)); }
    void update() { ConstantBufferCommon::update(&data); }
};

}  // namespace Media
