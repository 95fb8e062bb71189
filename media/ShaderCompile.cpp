#include <cstring>

#include "media/ShaderBase.h"
#include "platform/gpu/ShaderCompiler.h"
#include "system/Exception.h"

namespace Media {

ShaderBlob ShaderCompile::compileFromMemory(const char* sourceName, const char* source, const char* entryPoint,
                                            const char* target) {
    Gpu::CompileRequest request;
    request.source = source ? source : "";
    request.length = std::strlen(request.source);
    request.sourceName = sourceName ? sourceName : "";
    request.entryPoint = entryPoint;
    request.profile = target;
    request.flags = Gpu::kCompileStrictFlags;
    Gpu::CompileResult result;
    const Gpu::HResult hr = Gpu::compileShader(request, &result);
    if (Gpu::failed(hr)) {
        if (!result.messages.empty()) {
            throw System::Exception::fromMessage("Media::ShaderCompile::compileFromMemory", "D3DCompile() failed",
                                                 result.messages);
        }
        throw System::Exception::fromHResult("D3DCompile", "Media::ShaderCompile::compileFromMemory", hr);
    }
    return std::move(result.code);
}

Gpu::ShaderReflection ShaderCompile::getShaderReflection(const void* bytecode, std::size_t size) {
    Gpu::ShaderReflection reflection;
    std::string error;
    const Gpu::HResult hr = Gpu::reflectShader(bytecode, size, &reflection, &error);
    if (Gpu::failed(hr)) {
        throw System::Exception::fromHResult("D3DReflect", "Media::ShaderCompile::getShaderReflection", hr);
    }
    return reflection;
}

}  // namespace Media
