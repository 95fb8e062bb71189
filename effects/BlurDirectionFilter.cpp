#include "effects/BlurDirectionFilter.h"

#include <algorithm>
#include <cmath>

#include "effectShaders.h"
#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr double kFarRange = 1.0e9;

}  // namespace

std::shared_ptr<BlurDirectionFilter::CommonResource> BlurDirectionFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "BlurDirectionFilter.hlsl", "directional");
    if (!code) {
        throw System::Exception::fromMessage("Effect::BlurDirectionFilter::createResource", "shader not embedded.",
                                             "directional");
    }
    shared->directional.loadFromMemory(code->data(), code->size());
    shared->constants.create();
    return shared;
}

void BlurDirectionFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                      std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    // A script may move the items to any number. A range that is no number blurs nothing, as 0 does; one
    // past kFarRange is held there, where every step already leaves any image, so that the grown sides
    // stay countable. An angle that is no finite number blurs vertically, as 0 does; one past the item's
    // turns keeps its direction, a whole number of turns nearer 0.
    const double moved = range.getValue(section);
    const auto r = moved > 0 ? static_cast<float>(std::min(moved, kFarRange)) : 0.0f;
    if (r <= 0) {
        out = in->clone();
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::BlurDirectionFilter::filterVideo", "shaders not created.",
                                             nullptr);
    }
    // Inside a filter object the image is the frame and keeps its size.
    const bool keep = keepSize.value || section.filterObjectMode;
    const float a = FilterPasses::turnAngle(angle.getValue(section)) * 0.017453292f;
    const float sx = -std::sin(a) * r, sy = std::cos(a) * r;
    const float w = static_cast<float>(in->width), h = static_cast<float>(in->height);
    std::uint32_t outWidth = in->width, outHeight = in->height;
    if (!keep) {
        outWidth += 2 * static_cast<std::uint32_t>(std::ceil(std::fabs(sx)));
        outHeight += 2 * static_cast<std::uint32_t>(std::ceil(std::fabs(sy)));
    }
    const auto n = std::max(static_cast<std::int32_t>(std::ceil(std::min(r, std::hypot(w, h)))), 5);
    const auto nf = static_cast<float>(n);
    auto output = Media::ResourceBuffer::makeOverwritten(outWidth, outHeight);
    // The buffer cuts sides beyond its limit; the offset centres what was made.
    shared->constants.data = {
        {(w - static_cast<float>(output->width)) / 2, (h - static_cast<float>(output->height)) / 2},
        {sx / nf, sy / nf},
        1.0f,
        n,
        {}};
    shared->constants.update();
    shared->directional.draw(*output, *in, shared->constants, nullptr);
    in.reset();
    out = std::move(output);
}

}  // namespace Effect
