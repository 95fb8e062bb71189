#include "effects/RippleFilter.h"

#include "edit/Scene.h"
#include "effectShaders.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {
constexpr std::size_t kLinearTransparentBorder = 0;
}  // namespace

std::shared_ptr<RippleFilter::CommonResource> RippleFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "RippleFilter.hlsl", "ripple");
    if (!code) {
        throw System::Exception::fromMessage("Effect::RippleFilter::createResource", "shader not embedded.", "ripple");
    }
    shared->ripple.loadFromMemory(code->data(), code->size());
    shared->constants.create();
    return shared;
}

void RippleFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                               std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (!in) return;
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::RippleFilter::filterVideo", "shaders not created.", nullptr);
    }
    const double perFrame = section.scene && section.scene->videoRate > 0
                                ? static_cast<double>(section.scene->videoScale) / section.scene->videoRate
                                : 0.0;
    const double elapsed = (section.time - section.object.firstFrame) * perFrame;
    const std::int32_t every = interval.value + 1;
    Constants& c = shared->constants.data;
    c.center[0] = static_cast<float>(in->width * 0.5 + centerX.getValue(section));
    c.center[1] = static_cast<float>(in->height * 0.5 + centerY.getValue(section));
    c.multiply[0] = static_cast<float>(1.0 / (2.0 * width.getValue(section)));
    c.multiply[1] = static_cast<float>(height.getValue(section) * 0.5);
    c.offset = static_cast<float>(elapsed * speed.getValue(section));
    c.interval = every;
    c.rippleNum = count.value * every;
    c.amplifier = amplifier.value * every;
    shared->constants.update();
    auto output = Media::ResourceBuffer::makeOverwritten(in->width, in->height);
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    if (d3d.samplerStates) d3d.bindPixelSampler0(d3d.samplerStates->get(kLinearTransparentBorder));
    shared->ripple.draw(*output, *in, shared->constants, nullptr);
    in.reset();
    out = std::move(output);
}

}  // namespace Effect
