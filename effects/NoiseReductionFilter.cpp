#include "effects/NoiseReductionFilter.h"

#include <cmath>
#include <cstdint>

#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::NoiseReductionFilter::filterVideo";

struct Constants {
    std::int32_t range;
    float level;
    float limit;
};

}  // namespace

std::shared_ptr<NoiseReductionFilter::CommonResource> NoiseReductionFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->pass, "NoiseReductionFilter.hlsl", nullptr,
                           "Effect::NoiseReductionFilter::createResource");
    return shared;
}

void NoiseReductionFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                       std::unique_ptr<Media::ResourceBuffer>&& in) {
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    if (!input || input->empty()) {
        out = std::move(input);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    const std::int32_t r = EffectItemNumber::nearest(range.getValue(section));
    const double side = 2.0 * r + 1;
    // A script's threshold that is no number smooths nothing, as しきい値 0 does: in the shader's min and
    // max it would stand for no limit at all on one device and put NaN into the image on another. An
    // infinite one is a well-defined "no limit" and is used as it is.
    const double limit = threshold.getValue(section);
    const Constants c{r, static_cast<float>(FilterPasses::finiteValue(strength, section) * 0.01 / (side * side)),
                      static_cast<float>(std::isnan(limit) ? 0.0 : limit / 512)};
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    shared->pass.draw(*output, *input, FilterPasses::smallConstants(c, kPlace), nullptr);
    out = std::move(output);
}

}  // namespace Effect
