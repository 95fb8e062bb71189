#include "effects/BevelFilter.h"

#include <algorithm>
#include <cmath>

#include "effectShaders.h"
#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

std::shared_ptr<BevelFilter::CommonResource> BevelFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "BevelFilter.hlsl", "edge");
    if (!code)
        throw System::Exception::fromMessage("Effect::BevelFilter::createResource", "shader not embedded.", "edge");
    shared->edge.loadFromMemory(code->data(), code->size());
    shared->constants.create();
    return shared;
}

void BevelFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (!in) return;
    // A script may give 角度 any number: one that is no number or infinite has no direction and lights as
    // 0 does, and one past the range keeps its direction.
    const float a = FilterPasses::turnAngle(angle.getValue(section)) * -0.017453292f;
    const std::int32_t n =
        std::min({FilterPasses::pixelCount(width.getValue(section)), static_cast<std::int32_t>(in->width / 2),
                  static_cast<std::int32_t>(in->height / 2)});
    if (n <= 0) {
        out = std::move(in);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared)
        throw System::Exception::fromMessage("Effect::BevelFilter::filterVideo", "shaders not created.", nullptr);
    // 高さ that is no number lights nothing, an infinite one as the range's nearer end, and one past any
    // float is held far out: an infinite depth times the middle's zero difference would turn it black.
    shared->constants.data = {{std::sin(a), std::cos(a)},
                              ControlMath::heldWithin(FilterPasses::finiteValue(height, section) * 0.5 / n, 1.0e30),
                              n};
    shared->constants.update();
    auto output = Media::ResourceBuffer::makeOverwritten(in->width, in->height);
    shared->edge.draw(*output, *in, shared->constants, nullptr);
    in.reset();
    out = std::move(output);
}

}  // namespace Effect
