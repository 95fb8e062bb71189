#pragma once
// Media::ComputeShader: a compute shader for the few point operations; its unordered-access views are bound
// beforehand (Direct3DService::setComputeUnorderedAccessView), then dispatch binds the shader when it is
// not the bound one and runs the groups.
// Made on any thread; dispatched only on the drawing thread.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/ShaderBase.h"
#include "platform/gpu/Resources.h"

namespace Media {

class Direct3DService;

class ComputeShader : public ShaderBase, public ShaderCompile {
public:
    ComputeShader();
    ~ComputeShader() override;

    void loadFromMemory(const void* bytecode, std::size_t size);
    void compileFromMemory(const char* sourceName, const char* source, const char* entryPoint);
    // Binds the shader when it is not the bound one, then dispatches the groups.
    void dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z);

    Direct3DService* service;
    std::shared_ptr<Platform::Gpu::ComputeShader> shader;
};

}  // namespace Media
