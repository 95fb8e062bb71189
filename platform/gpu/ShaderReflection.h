#pragma once
// What a compiled shader declares: its input and output signature and the registers it binds. This is the
// reflection the media code asks for (the input signature picks a pixel shader's draw callback and builds
// a vertex shader's input layout).
//
// Semantic names come back as the compiler keeps them: system values in their usual spelling
// ("SV_Position", "SV_Target", "SV_IsFrontFace" ...), every other semantic in upper case ("TEXCOORD",
// "COLOR"), with a trailing number split off as the semantic index.
// Thread-safe: plain values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace Platform::Gpu {

enum class ShaderStage : std::uint8_t { Vertex = 0, Pixel = 1, Compute = 2 };

// Component types as Direct3D numbers them.
enum class ComponentType : std::uint32_t { Unknown = 0, UInt32 = 1, SInt32 = 2, Float32 = 3 };

struct SignatureParameter {
    std::string semanticName;
    std::uint32_t semanticIndex = 0;
    std::uint32_t registerIndex = 0;  // position in the signature
    ComponentType componentType = ComponentType::Unknown;
    std::uint8_t mask = 0;  // one bit per component: x = 1, y = 2, z = 4, w = 8
    bool systemValue = false;
};

struct ShaderReflection {
    ShaderStage stage = ShaderStage::Pixel;
    std::vector<SignatureParameter> inputs;
    std::vector<SignatureParameter> outputs;
    std::vector<std::uint32_t> textureSlots;          // t registers read
    std::vector<std::uint32_t> samplerSlots;          // s registers read
    std::vector<std::uint32_t> constantBufferSlots;   // b registers read
    std::vector<std::uint32_t> unorderedAccessSlots;  // u registers read or written
    std::uint32_t threadGroupSize[3] = {1, 1, 1};
};

// Reflects compiled shader code (SPIR-V words as produced by compileShader or at build time).
HResult reflectShader(const void* bytecode, std::size_t size, ShaderReflection* reflection, std::string* error);

}  // namespace Platform::Gpu
