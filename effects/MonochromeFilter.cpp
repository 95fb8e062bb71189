#include "effects/MonochromeFilter.h"

#include "effects/ControlMath.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterPasses.h"
#include "effects/YuvColour.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

std::shared_ptr<MonochromeFilter::CommonResource> MonochromeFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->pass, "MonochromeFilter.hlsl", nullptr, "Effect::MonochromeFilter::createResource");
    shared->constants.create();
    return shared;
}

void MonochromeFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                   std::unique_ptr<Media::ResourceBuffer>&& in) {
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    if (!input || input->empty()) {
        out = std::move(input);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared)
        throw System::Exception::fromMessage("Effect::MonochromeFilter::filterVideo", "shaders not created.", nullptr);
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    // A movement may give a finite number that no float holds (1e300): one past the largest half float
    // already takes every channel as far as the image can hold, so it is held there and stays a number.
    const float s = ControlMath::heldWithin(FilterPasses::finiteValue(strength, section) * 0.01, 65504.0);
    Constants& c = shared->constants.data;
    c = {};
    c.level[0] = keepLuminance.value ? 0.0f : s;
    c.level[1] = s;
    c.level[2] = s;
    // The target colour's YUV once here rather than per pixel.
    const YuvColour::Yuv yuv = YuvColour::fromRgb(ExpandedColorFilter::lookupColor(section, *this, color));
    c.yuv[0] = yuv[0];
    c.yuv[1] = yuv[1];
    c.yuv[2] = yuv[2];
    shared->constants.update();
    shared->pass.draw(*output, *input, shared->constants, nullptr);
    out = std::move(output);
}

}  // namespace Effect
