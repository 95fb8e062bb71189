#pragma once
// Media::ShaderBase: the polymorphic base of the shader objects (its one virtual operation is the
// destructor), and Media::ShaderCompile: run-time HLSL compilation and reflection for script shaders.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/ShaderReflection.h"

namespace Media {

class ShaderBase {
public:
    virtual ~ShaderBase() = default;
};

// Compiled shader code ("bytecode"): what the device's create...Shader takes.
using ShaderBlob = std::vector<std::uint32_t>;

class ShaderCompile {
public:
    // Compiles NUL-terminated HLSL text for a profile ("ps_5_0", "cs_5_0", "vs_5_0") strictly and with
    // warnings as errors, as the built-in shaders are compiled; includes are found beside the named source,
    // then in the current folder. A failure with compiler messages throws
    // "D3DCompile() failed" with the messages as the note; one without messages throws the HRESULT
    // exception of "D3DCompile".
    static ShaderBlob compileFromMemory(const char* sourceName, const char* source, const char* entryPoint,
                                        const char* target);
    // The signature and bindings of compiled code; failure throws the HRESULT exception of "D3DReflect".
    static Platform::Gpu::ShaderReflection getShaderReflection(const void* bytecode, std::size_t size);
};

}  // namespace Media
