/*
 * Softens an image at its edges with pixel shader passes that keep its size. filterVideo turns the
 * range and aspect items into one radius per axis, writes them to the shared small constants of
 * the built-in shader list and binds these once for the passes that follow. Either a single fade
 * pass makes the result, or two box passes and a combining pass do. The shaders come from
 * makeCommonResource, whose result has to reach the instance before filterVideo runs on a
 * non-empty image.
 */
#include "effects/BorderBlurFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effectShaders.h"
#include "effects/BokashiFilter.h"
#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

void load(Media::PixelShader& shader, const char* entry) {
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "BorderBlurFilter.hlsl", entry);
    if (!code) {
        throw System::Exception::fromMessage("Effect::BorderBlurFilter::createResource", "shader not embedded.", entry);
    }
    shader.loadFromMemory(code->data(), code->size());
}

}  // namespace

std::shared_ptr<BorderBlurFilter::CommonResource> BorderBlurFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders; its
    // passes then throw.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    load(shared->edgeFade, "edgeFade");
    load(shared->combine, "combine");
    load(shared->alphaBoxHorizontal, "alphaBoxHorizontal");
    load(shared->alphaBoxVertical, "alphaBoxVertical");
    return shared;
}

void BorderBlurFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                   std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    CommonResource* shared = commonResource();
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    if (!shared || !list) {
        throw System::Exception::fromMessage("Effect::BorderBlurFilter::filterVideo", "shaders not created.", nullptr);
    }
    const std::int32_t r = BokashiFilter::radiusOf(range.getValue(section));
    const auto ratio = static_cast<float>(aspect.getValue(section) * 0.01);
    const auto [x, y] = BokashiFilter::axisRadii(r, ratio);

    Constants constants;
    constants.range[0] = x;
    constants.range[1] = y;
    // A radius of x spans 2x + 1 pixels: 5 gives 1/11, and 0 gives 1, so an axis without blur
    // needs no special case.
    constants.divide[0] = 1.0f / static_cast<float>(2 * x + 1);
    constants.divide[1] = 1.0f / static_cast<float>(2 * y + 1);
    std::memcpy(list->smallConstants.data.bytes, &constants, sizeof(constants));
    list->smallConstants.update();
    // The draws below name no constant buffer, so they depend on this binding and on
    // smallConstants staying unchanged until the last of them.
    Media::Direct3DService::Get().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1,
                                                              &list->smallConstants.buffer);

    // Every pass writes each pixel of its target, so the targets may reuse released storage: a fresh
    // texture's first write costs several passes on a software rasterizer.
    auto output = Media::ResourceBuffer::makeOverwritten(in->width, in->height);
    if (!alphaEdge.value) {
        shared->edgeFade.drawNoConstant(*output, *in, nullptr);
    } else {
        // The target doubles as scratch space here: it holds the vertical box result until the
        // horizontal pass has read it, and only then may combine overwrite it. The input is read
        // again by combine, so it has to live until after that pass.
        shared->alphaBoxVertical.drawNoConstant(*output, *in, nullptr);
        const auto blurred = Media::ResourceBuffer::makeOverwritten(in->width, in->height);
        shared->alphaBoxHorizontal.drawNoConstant(*blurred, *output, nullptr);
        shared->combine.draw2(*output, *in, *blurred, nullptr);
    }
    in.reset();
    out = std::move(output);
}

}  // namespace Effect
