#pragma once
// The GL side of one shader: its code, what it binds (ShaderInterface), and its separable GL programs, one
// per variant (image formats of the bound unordered-access views, dual-source output, ordered image
// access on a device that orders fragments). The default variant is compiled when the shader is created,
// so that code the driver refuses fails there; other variants are compiled by the drawing thread when
// first needed and kept.
// Setting MOBRIX_GPU_DUMP_GLSL in the environment prints every translated shader to standard error.
// Internal to platform/gpu. Thread-safe: variants are looked up and added under a mutex.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/ShaderTranslator.h"

namespace Platform::Gpu::Detail {

class ContextManager;

struct ShaderProgram {
    ~ShaderProgram();

    struct Made {
        std::uint32_t program = 0;  // 0 when the driver refused the variant (reported once)
        std::uint64_t serial = 0;   // unique per variant, for the bound-state records
    };
    // The GL program of the variant, compiled on first use.
    Made program(const VariantKey& key);

    std::vector<std::uint32_t> bytecode;  // a copy of the code the shader was made from
    ShaderCode code;                      // points into bytecode
    ShaderInterface iface;                // as translated for the default variant
    std::weak_ptr<ContextManager> manager;

    // Repacked constants of one constant buffer of this program, with what they were made from.
    struct PackedConstants {
        std::uint32_t buffer = 0;
        std::uint64_t serial = 0;
        std::uint64_t sourceSerial = 0;
        std::uint64_t sourceVersion = ~0ull;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<PackedConstants> packed;  // one per iface.constantBuffers entry

    struct Variant {
        VariantKey key;
        Made made;
    };
    std::mutex mutex_;
    std::vector<Variant> variants_;
};

// Decodes and translates the code, compiles the default variant. E_INVALIDARG when the code is not of the
// expected stage or cannot be read; E_FAIL when the driver refuses the translated program (*error says why).
HResult createShaderProgram(const std::shared_ptr<ContextManager>& manager, const void* bytecode, std::size_t size,
                            ShaderStage expected, std::shared_ptr<ShaderProgram>* program, std::string* error);

}  // namespace Platform::Gpu::Detail
