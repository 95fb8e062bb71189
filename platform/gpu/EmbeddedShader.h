#pragma once
// Shader code compiled at build time and kept in the program (see Shaders.cmake): a table of entries, each
// a stage, a number, the source file and entry point it came from, and the code as the device's
// create...Shader takes it.
// Thread-safe: constant data.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gpu/ShaderReflection.h"

namespace Platform::Gpu {

struct EmbeddedShader {
    ShaderStage stage;
    std::uint32_t number;
    const std::uint32_t* code;
    std::size_t words;
    const char* source;  // the file it was compiled from (relative to the folder that embedded it)
    const char* entry;   // its entry point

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

    // The entry of a stage compiled from that file and entry point, or null.
    const EmbeddedShader* find(ShaderStage stage, std::string_view file, std::string_view entryPoint = "main") const {
        for (std::size_t i = 0; i < count; ++i) {
            if (entries[i].stage == stage && entries[i].source && entries[i].source == file &&
                entries[i].entry == entryPoint) {
                return &entries[i];
            }
        }
        return nullptr;
    }
};

}  // namespace Platform::Gpu
