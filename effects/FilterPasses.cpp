/*
 * Finds the shaders, constants and states that filter passes share, and binds constants and
 * samplers for the pixel stage through the Direct3D service. A shader or built-in list that is not
 * there becomes an exception carrying the caller's place.
 */
#include "effects/FilterPasses.h"

#include "effectShaders.h"
#include "media/Direct3DService.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/SamplerStateList.h"
#include "system/Exception.h"

namespace Effect::FilterPasses {

void loadPass(Media::PixelShader& shader, const char* file, const char* entry, const char* place) {
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, file, entry ? entry : "main");
    if (!code) throw System::Exception::fromMessage(place, "shader not embedded.", nullptr);
    shader.loadFromMemory(code->data(), code->size());
}

Shader::BuiltinShaderList& builtins(const char* place) {
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    // The current list is asked for on each call and not kept, so a caller gets whichever one
    // exists at that moment.
    if (!list) throw System::Exception::fromMessage(place, "built-in shaders not created.", nullptr);
    return *list;
}

void bindConstants(const Media::ConstantBufferCommon& constants) {
    // Only binds: values must already be uploaded with update(), as smallConstants does before it
    // returns. Whatever pixel slot 0 held is replaced.
    Media::Direct3DService::Get().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1,
                                                              &constants.buffer);
}

std::shared_ptr<Platform::Gpu::BlendState> blendState(std::size_t index) {
    return Media::Direct3DService::Get().blendStates->get(index);
}

void bindSampler(std::size_t index) {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    d3d.bindPixelSampler0(d3d.samplerStates->get(index));
}

}  // namespace Effect::FilterPasses
