#pragma once
// Media::VertexShader: a vertex shader on the device together with the input layout built from its input
// signature (one element a parameter, appended one after another, formats by component mask and type;
// POSITION and NORMAL of four components are read as three floats, w = 1).
// Loaded on any thread (the built-in set at start-up); bound on the drawing thread through the
// Direct3D service's bound-state cache.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Resources.h"
#include "platform/gpu/ShaderReflection.h"

namespace Media {

class Direct3DService;

class VertexShader {
public:
    // On the Direct3D service's device.
    VertexShader();
    explicit VertexShader(Direct3DService& service);
    ~VertexShader();
    VertexShader(const VertexShader&) = delete;
    VertexShader& operator=(const VertexShader&) = delete;

    // Creates the shader from its code and then its input layout. Failures throw the HRESULT errors
    // "Direct3D.device->CreateVertexShader" and "Direct3D.device->CreateInputLayout".
    void loadFromMemory(const void* bytecode, std::size_t size);
    void createInputLayout(const void* bytecode, std::size_t size);

    // The input elements for a signature.
    static std::vector<Platform::Gpu::InputElementDesc> inputElements(
        const std::vector<Platform::Gpu::SignatureParameter>& inputs);
    static Platform::Gpu::Format elementFormat(const Platform::Gpu::SignatureParameter& parameter);

    // Binds shader and layout unless the cache says they are bound already.
    void bind() const;

    Direct3DService& service;
    std::shared_ptr<Platform::Gpu::VertexShader> shader;
    std::shared_ptr<Platform::Gpu::InputLayout> layout;
};

}  // namespace Media
