/*
 * Wraps the platform's shader compiler and reflector so that callers get a result or an exception
 * and have no status code to test. Both methods fill a local result, check the HRESULT and throw
 * under the name of the D3D call; they keep no state between calls.
 */
#include <cstring>

#include "media/ShaderBase.h"
#include "platform/gpu/ShaderCompiler.h"
#include "system/Exception.h"

namespace Media {

ShaderBlob ShaderCompile::compileFromMemory(const char* sourceName, const char* source, const char* entryPoint,
                                            const char* target) {
    Platform::Gpu::CompileRequest request;
    // Null text and a null name become empty strings, as strlen below needs a valid pointer; the
    // entry point and profile get no such replacement.
    request.source = source ? source : "";
    request.length = std::strlen(request.source);
    request.sourceName = sourceName ? sourceName : "";
    request.entryPoint = entryPoint;
    request.profile = target;
    request.flags = Platform::Gpu::kCompileStrictFlags;
    Platform::Gpu::CompileResult result;
    const Platform::Gpu::HResult hr = Platform::Gpu::compileShader(request, &result);
    if (Platform::Gpu::failed(hr)) {
        if (!result.messages.empty()) {
            throw System::Exception::fromMessage("Media::ShaderCompile::compileFromMemory", "D3DCompile() failed",
                                                 result.messages);
        }
        throw System::Exception::fromHResult("D3DCompile", "Media::ShaderCompile::compileFromMemory", hr);
    }
    // The code is a member of a local, which a plain return would copy, so the move is spelled
    // out.
    return std::move(result.code);
}

Platform::Gpu::ShaderReflection ShaderCompile::getShaderReflection(const void* bytecode, std::size_t size) {
    Platform::Gpu::ShaderReflection reflection;
    std::string error;
    const Platform::Gpu::HResult hr = Platform::Gpu::reflectShader(bytecode, size, &reflection, &error);
    if (Platform::Gpu::failed(hr)) {
        throw System::Exception::fromHResult("D3DReflect", "Media::ShaderCompile::getShaderReflection", hr);
    }
    return reflection;
}

}  // namespace Media
