#include "effects/LineClipFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

std::shared_ptr<LineClipFilter::CommonResource> LineClipFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders; its
    // passes then throw.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->line, "LineClipFilter.hlsl", "lineMask", "Effect::LineClipFilter::createResource");
    FilterPasses::loadPass(shared->band, "LineClipFilter.hlsl", "bandMask", "Effect::LineClipFilter::createResource");
    shared->constants.create();
    return shared;
}

void LineClipFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                 std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    const std::int32_t soft = FilterPasses::pixelCount(blur.getValue(section));
    // A movement may give any number: the line's centre and angle stay numbers (the shaders would
    // otherwise clear or keep everything on a NaN).
    const float cy = FilterPasses::pixelPosition(centerY.getValue(section));
    const float cx = FilterPasses::pixelPosition(centerX.getValue(section));
    const std::int32_t band = FilterPasses::pixelCount(width.getValue(section));
    const float degrees = FilterPasses::turnAngle(angle.getValue(section));
    if (in) execute(in, degrees, band, cx, cy, soft);
    out = std::move(in);
}

void LineClipFilter::execute(std::unique_ptr<Media::ResourceBuffer>& image, float angle, std::int32_t width,
                             float centerX, float centerY, std::int32_t blur) {
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::LineClipFilter::execute", "shaders not created.", nullptr);
    }
    const float a = angle * 0.017453292f;
    Constants& c = shared->constants.data;
    c.offset[0] = -(static_cast<float>(image->width) / 2 + centerX);
    c.offset[1] = -(static_cast<float>(image->height) / 2 + centerY);
    c.direction[0] = std::sin(a);
    c.direction[1] = -std::cos(a);
    // A blur below 0 (a track-bar script may give one) cuts as sharply as 0, rather than turning the
    // soft edge round or dividing by zero.
    c.length = static_cast<float>(std::max(blur, 0)) + 1;
    c.range = static_cast<float>(width) * 0.5f;
    shared->constants.update();
    Media::PixelShader& shader = width != 0 ? shared->band : shared->line;
    shader.drawGenerate(*image, shared->constants,
                        Media::Direct3DService::Get().blendStates->get(FilterPasses::kBlendMask));
}

}  // namespace Effect
