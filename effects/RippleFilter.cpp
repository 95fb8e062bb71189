#include "effects/RippleFilter.h"

#include <algorithm>
#include <limits>

#include "edit/Scene.h"
#include "effectShaders.h"
#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {
constexpr std::size_t kLinearTransparentBorder = 0;
// How far the ring front may have travelled: far past any image, and within a float.
constexpr double kFarthestFront = 1.0e9;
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
    if (FilterPasses::passesEmptyImage(out, in)) return;
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::RippleFilter::filterVideo", "shaders not created.", nullptr);
    }
    const double perFrame = section.scene && section.scene->videoRate > 0
                                ? static_cast<double>(section.scene->videoScale) / section.scene->videoRate
                                : 0.0;
    const double elapsed = (section.time - section.object.firstFrame) * perFrame;
    // Files may hold any integers: the products are held within int32, and above its lowest value so
    // that the shader's negation of the amplifier stays one.
    auto held = [](std::int64_t v) {
        constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(std::clamp(v, -kMost, kMost));
    };
    const std::int32_t every = held(std::int64_t{interval.value} + 1);
    // A script may move the items to any number; each one that is no number or infinite would put NaN
    // into every pixel. Such a centre, height or speed counts 0 (infinite: the nearer end of its range),
    // a centre past any scene is held far out, and a ring is never narrower than the narrowest one of
    // the range (a width of 0 divides by 0).
    const double ringWidth =
        std::max(FilterPasses::finiteValue(width, section), width.minimum() / double(width.scale()));
    const double front =
        std::clamp(elapsed * FilterPasses::finiteValue(speed, section), -kFarthestFront, kFarthestFront);
    Constants& c = shared->constants.data;
    c.center[0] = ControlMath::heldPosition(in->width * 0.5 + FilterPasses::finiteValue(centerX, section));
    c.center[1] = ControlMath::heldPosition(in->height * 0.5 + FilterPasses::finiteValue(centerY, section));
    c.multiply[0] = static_cast<float>(1.0 / (2.0 * ringWidth));
    // A wave past any image moves the pixels far outside it; held, it stays a float.
    c.multiply[1] = FilterPasses::pixelPosition(FilterPasses::finiteValue(height, section) * 0.5);
    c.offset = static_cast<float>(front);
    c.interval = every;
    c.rippleNum = held(std::int64_t{count.value} * every);
    c.amplifier = held(std::int64_t{amplifier.value} * every);
    shared->constants.update();
    auto output = Media::ResourceBuffer::makeOverwritten(in->width, in->height);
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    if (d3d.samplerStates) d3d.bindPixelSampler0(d3d.samplerStates->get(kLinearTransparentBorder));
    shared->ripple.draw(*output, *in, shared->constants, nullptr);
    in.reset();
    out = std::move(output);
}

}  // namespace Effect
