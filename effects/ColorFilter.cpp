#include "effects/ColorFilter.h"

#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {
constexpr const char* kPlace = "Effect::ColorFilter::filterVideo";
}

std::shared_ptr<ColorFilter::CommonResource> ColorFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->pass, "ColorFilter.hlsl", nullptr, "Effect::ColorFilter::createResource");
    shared->constants.create();
    return shared;
}

ColorFilter::Constants ColorFilter::constantsAt(const Render::RenderSection& section) const {
    // With 飽和する off nothing clamps the result, so a script's value that is no number or infinite must
    // not reach the pass as one.
    Constants c;
    c.contrast = static_cast<float>(FilterPasses::finiteValue(contrast, section) * 0.01);
    c.brightness = static_cast<float>((FilterPasses::finiteValue(brightness, section) * 0.01 - 1.5) * c.contrast + 0.5);
    c.hue = static_cast<float>(FilterPasses::finiteValue(hue, section)) * 0.017453292f;
    c.luminance = static_cast<float>(FilterPasses::finiteValue(luminance, section) * 0.01);
    c.chroma = static_cast<float>(FilterPasses::finiteValue(saturation, section) * 0.01);
    c.processSaturate = saturate.value ? 1 : 0;
    c.processYUV = (c.hue != 0 || c.luminance != 1 || c.chroma != 1) ? 1 : 0;
    return c;
}

void ColorFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    if (!input || input->empty()) {
        out = std::move(input);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    shared->constants.data = constantsAt(section);
    shared->constants.update();
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    shared->pass.draw(*output, *input, shared->constants, nullptr);
    out = std::move(output);
}

}  // namespace Effect
