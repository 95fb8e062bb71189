#include "effects/AngleClipFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr float kRadians = 0.017453292f;

}  // namespace

std::shared_ptr<AngleClipFilter::CommonResource> AngleClipFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders; its
    // passes then throw.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->narrowFan, "AngleClipFilter.hlsl", "narrowFan",
                           "Effect::AngleClipFilter::createResource");
    FilterPasses::loadPass(shared->wideFan, "AngleClipFilter.hlsl", "wideFan",
                           "Effect::AngleClipFilter::createResource");
    shared->constants.create();
    return shared;
}

void AngleClipFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                  std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    const bool centre = centred.value != 0;
    const std::int32_t soft = FilterPasses::pixelCount(blur.getValue(section));
    // A movement may give any number: the fan's centre and angles stay numbers (the shaders would otherwise
    // clear or keep everything on a NaN). A range that is no number cuts nothing, as 0 does; one beyond
    // two turns either way clears all, as one turn does.
    const float cy = FilterPasses::pixelPosition(centerY.getValue(section));
    const float cx = FilterPasses::pixelPosition(centerX.getValue(section));
    const double range = rangeAngle.getValue(section);
    const auto r = std::isnan(range) ? 0.0f : static_cast<float>(std::clamp(range, -720.0, 720.0));
    const float a = FilterPasses::turnAngle(baseAngle.getValue(section));
    if (in) execute(in, a, r, cx, cy, soft, centre);
    out = std::move(in);
}

void AngleClipFilter::execute(std::unique_ptr<Media::ResourceBuffer>& image, float reference, float rangeAngle,
                              float centerX, float centerY, std::int32_t blur, bool centred) {
    float a = reference, r = rangeAngle;
    if (centred) a = (r < 0 ? a + 180 : a) - r / 2;
    if (r < 0) {
        a += r;
        r = -r;
    }
    if (r <= 0) return;
    if (r >= 360) {
        const float transparent[4] = {0, 0, 0, 0};
        image->clear(transparent);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::AngleClipFilter::execute", "shaders not created.", nullptr);
    }
    // A blur below 0 (a track-bar script may give one) cuts as sharply as 0, rather than turning the
    // soft edges round or dividing by zero.
    const float hb = (static_cast<float>(std::max(blur, 0)) + 1) * 0.5f;
    const float s = a * kRadians, e = (a + r + 180) * kRadians, l = ((2 * a + r) / 2 - 90) * kRadians;
    Constants& c = shared->constants.data;
    c.offset[0] = -(static_cast<float>(image->width) / 2 + centerX);
    c.offset[1] = -(static_cast<float>(image->height) / 2 + centerY);
    c.directionS[0] = -std::sin(s);
    c.directionS[1] = std::cos(s);
    c.directionE[0] = -std::sin(e);
    c.directionE[1] = std::cos(e);
    c.directionL[0] = -std::sin(l);
    c.directionL[1] = std::cos(l);
    c.range = hb;
    c.limit = (std::max(0.0f, 90 - std::fabs(r - 180)) / 45 + 0.5f * std::sin(r / 2 * kRadians) + 1) * hb;
    shared->constants.update();
    Media::PixelShader& shader = r < 180 ? shared->narrowFan : shared->wideFan;
    shader.drawGenerate(*image, shared->constants,
                        Media::Direct3DService::Get().blendStates->get(FilterPasses::kBlendMask));
}

}  // namespace Effect
