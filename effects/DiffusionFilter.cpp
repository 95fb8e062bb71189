#include "effects/DiffusionFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effect/EffectService.h"
#include "effectShaders.h"
#include "effects/BokashiFilter.h"
#include "effects/FilterPasses.h"
#include "effects/LightPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {
constexpr const char* kPlace = "Effect::DiffusionFilter::filterVideo";
}  // namespace

std::shared_ptr<DiffusionFilter::CommonResource> DiffusionFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "DiffusionFilter.hlsl", "diffusion");
    if (!code) {
        throw System::Exception::fromMessage("Effect::DiffusionFilter::createResource", "shader not embedded.",
                                             "diffusion");
    }
    shared->diffusion.loadFromMemory(code->data(), code->size());
    return shared;
}

void DiffusionFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                  std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    // Without ぼかし registered this fails the object only.
    BokashiFilter& blurring = EffectService::getDefaultEffect<BokashiFilter>();
    CommonResource* shared = commonResource();
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    if (!shared || !list) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    // Inside a filter object the image is the frame and keeps its size.
    const bool keep = keepSize.value || section.filterObjectMode;
    const std::int32_t r = FilterPasses::pixelCount(spread.getValue(section));
    std::unique_ptr<Media::ResourceBuffer> blurred =
        blurring.execute(in->clone(), r, 0, keep ? BokashiFilter::kTransparent : BokashiFilter::kExpand);
    // The unblended copy writes every pixel of the result (transparent outside the image).
    auto result = Media::ResourceBuffer::makeOverwritten(blurred->width, blurred->height);
    LightPasses::place(*in, *result, LightPasses::kCopy);
    // A script may give 強さ any number: none counts 0 and any other is held within the range, since the
    // level scales the copy's alpha too (one below 0 or above 1 is no coverage; drawn over, it darkened or
    // turned negative what lay below).
    struct {
        std::int32_t offset[2];
        float level;
    } constants{{(static_cast<std::int32_t>(in->width) - static_cast<std::int32_t>(result->width)) / 2,
                 (static_cast<std::int32_t>(in->height) - static_cast<std::int32_t>(result->height)) / 2},
                static_cast<float>(std::clamp(FilterPasses::finiteValue(strength, section) * 0.01, 0.0, 1.0))};
    static_assert(sizeof(constants) <= sizeof(list->smallConstants.data.bytes));
    std::memset(list->smallConstants.data.bytes, 0, sizeof(list->smallConstants.data.bytes));
    std::memcpy(list->smallConstants.data.bytes, &constants, sizeof(constants));
    list->smallConstants.update();
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &list->smallConstants.buffer);
    shared->diffusion.draw2(*result, *blurred, *in, d3d.blendStates->get(LightPasses::kOver));
    in.reset();
    out = std::move(result);
}

}  // namespace Effect
