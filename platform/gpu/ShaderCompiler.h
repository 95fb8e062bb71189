#pragma once
// The HLSL compiler: shader model 5 source (profiles ps_5_0, vs_5_0, cs_5_0, and their 4_0 forms) to the
// layer's shader code, which every create...Shader of the device takes. The same path compiles the
// built-in shaders at build time (the shader tool of Shaders.cmake) and script shaders at run time, so both
// bind alike: registers t, s, b and u keep their numbers, constant buffers keep the HLSL packing rules, and
// the input and output signatures are kept as declared.
//
// Includes ("file" and <file>) are looked up relative to the folder of the including file (the named
// source for the first level), then in the given include folders, then in the current folder.
// Thread-safe: any thread may compile at any time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace Gpu {

struct CompileRequest {
    const char* source = nullptr;  // HLSL text, need not be NUL-terminated
    std::size_t length = 0;
    const char* sourceName = "";  // path or name shown in messages and used to resolve includes
    const char* entryPoint = "main";
    const char* profile = "ps_5_0";
    std::vector<std::string> includeFolders;
};

struct CompileResult {
    std::vector<std::uint32_t> code;         // the shader code: pass code.data() and code.size() * 4 bytes
    std::string messages;                    // the compiler's errors and warnings, empty when none
    std::vector<std::string> includedFiles;  // every file read through an include
};

// S_OK on success. A failed compilation returns E_COMPILE with the compiler's text in messages (empty
// when the compiler gave none); an unknown profile returns E_INVALIDARG.
HResult compileShader(const CompileRequest& request, CompileResult* result);

}  // namespace Gpu
