#pragma once
// The HLSL compiler: shader model 5 source (profiles ps_5_0, vs_5_0, cs_5_0, and their 4_0 forms) to the
// layer's shader code, which every create...Shader of the device takes. The same path compiles the
// built-in shaders at build time (the shader tool of Shaders.cmake) and script shaders at run time, so both
// bind alike: registers t, s, b and u keep their numbers, constant buffers keep the HLSL packing rules, and
// the input and output signatures are kept as declared. The rasterizer-ordered resource types
// (RasterizerOrderedTexture2D<...> and the others) are known: see OrderedAccess.h.
//
// Includes ("file" and <file>) are looked up relative to the folder of the including file (the named
// source for the first level), then in the given include folders, then in the current folder.
// Thread-safe: any thread may compile at any time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace Platform::Gpu {

// Compile flags (CompileRequest::flags). The code is always fully optimised.
inline constexpr std::uint32_t kCompileStrict = 1u << 0;             // deprecated syntax is refused
inline constexpr std::uint32_t kCompileWarningsAreErrors = 1u << 1;  // a warning fails with the compiler's text
// The flags of every shader the program ships or runs: script shaders at run time and the built-in shaders
// at build time, so that a shader that compiles into the build also compiles as a script.
inline constexpr std::uint32_t kCompileStrictFlags = kCompileStrict | kCompileWarningsAreErrors;

struct CompileRequest {
    const char* source = nullptr;  // HLSL text, need not be NUL-terminated
    std::size_t length = 0;
    const char* sourceName = "";  // path or name shown in messages and used to resolve includes
    const char* entryPoint = "main";
    const char* profile = "ps_5_0";
    std::vector<std::string> includeFolders;
    std::uint32_t flags = 0;  // kCompile... bits
};

struct CompileResult {
    std::vector<std::uint32_t> code;         // the shader code: pass code.data() and code.size() * 4 bytes
    std::string messages;                    // the compiler's errors and warnings, empty when none
    std::vector<std::string> includedFiles;  // every file read through an include
};

// S_OK on success. A failed compilation returns E_COMPILE with the compiler's text in messages (empty
// when the compiler gave none); with kCompileWarningsAreErrors a compilation that gave warnings is a failed
// one; so is a compute shader whose numthreads the profile cannot run, and source (after includes and
// macros) with brackets and blocks nested more than 256 deep or a statement of more than 8192 tokens (each
// element of an initializer list counts alone). An unknown profile returns E_INVALIDARG.
HResult compileShader(const CompileRequest& request, CompileResult* result);

}  // namespace Platform::Gpu
