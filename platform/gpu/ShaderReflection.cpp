/*
 * Obtains a shader's reflection by decoding its code and running the default-variant translation
 * without asking for GLSL text; on failure the caller's reflection is left as it was.
 */
#include "platform/gpu/ShaderReflection.h"

#include "platform/gpu/ShaderTranslator.h"

namespace Platform::Gpu {

HResult reflectShader(const void* bytecode, std::size_t size, ShaderReflection* reflection, std::string* error) {
    Detail::ShaderCode code;
    HResult hr = Detail::decodeShaderCode(bytecode, size, &code, error);
    if (failed(hr)) return hr;
    Detail::ShaderInterface iface;
    hr = Detail::translateShader(code, Detail::VariantKey{}, &iface, nullptr, error);
    if (failed(hr)) return hr;
    *reflection = std::move(iface.reflection);
    return S_OK;
}

}  // namespace Platform::Gpu
