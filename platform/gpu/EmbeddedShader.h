#pragma once
// Shader code compiled at build time and kept in the program (see Shaders.cmake): a table of entries, each
// a stage, a number and the code as the device's create...Shader takes it.
// Thread-safe: constant data.

#include <cstddef>
#include <cstdint>

#include "platform/gpu/ShaderReflection.h"

namespace Gpu {

struct EmbeddedShader {
    ShaderStage stage;
    std::uint32_t number;
    const std::uint32_t* code;
    std::size_t words;
    const char* source;  // the file it was compiled from, for messages

    const void* data() const { return code; }
    std::size_t size() const { return words * sizeof(std::uint32_t); }
};

struct EmbeddedShaderTable {
    const EmbeddedShader* entries;
    std::size_t count;

    // The entry of a stage and number, or null.
    const EmbeddedShader* find(ShaderStage stage, std::uint32_t number) const {
        for (std::size_t i = 0; i < count; ++i) {
            if (entries[i].stage == stage && entries[i].number == number) return &entries[i];
        }
        return nullptr;
    }
};

}  // namespace Gpu
