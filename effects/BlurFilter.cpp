#include "effects/BlurFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/OutputView.h"
#include "effectShaders.h"
#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::BlurFilter::execute";

}  // namespace

std::shared_ptr<BlurFilter::CommonResource> BlurFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "BlurFilter.hlsl", "radial");
    if (!code)
        throw System::Exception::fromMessage("Effect::BlurFilter::createResource", "shader not embedded.", "radial");
    shared->radial.loadFromMemory(code->data(), code->size());
    shared->constants.create();
    return shared;
}

void BlurFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    // Inside a filter object the image is the frame and keeps its size.
    const bool keep = keepSize.value || section.filterObjectMode;
    std::array<float, 2> correction{section.view.values[OutputView::kCenterX],
                                    section.view.values[OutputView::kCenterY]};
    // A range a script moves to infinity is the item's end, one that is no number none (see execute).
    out = execute(*in, correction, static_cast<float>(FilterPasses::finiteValue(range, section)),
                  static_cast<float>(x.getValue(section)), static_cast<float>(y.getValue(section)), keep);
    section.view.values[OutputView::kCenterX] = correction[0];
    section.view.values[OutputView::kCenterY] = correction[1];
    in.reset();
}

std::unique_ptr<Media::ResourceBuffer> BlurFilter::execute(Media::ResourceBuffer& input,
                                                           std::array<float, 2>& correction, float range, float x,
                                                           float y, bool keep) {
    // No image grows out of an empty one, and its copy has no texture to copy.
    if (input.empty()) return std::make_unique<Media::ResourceBuffer>(0, 0, input.format);
    // A range that is no number blurs nothing, as one of 0 does (it grew the image to the largest size).
    if (!(range > 0)) return input.clone();
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    const auto w = static_cast<float>(input.width), h = static_cast<float>(input.height);
    const auto wi = static_cast<std::int32_t>(input.width), hi = static_cast<std::int32_t>(input.height);
    // A centre a script moves to no number stays at the image centre; one far past any image is held where
    // the grown sides still fit in 32 bits.
    const float cx = 0.5f * w + FilterPasses::pixelPosition(x), cy = 0.5f * h + FilterPasses::pixelPosition(y);
    // Range 100 would grow without end; the item stops at 80 (a factor of 5). A range past 99 (one beyond
    // any float included) is taken as 99 for the streaks too, so that their steps stay numbers.
    range = std::min(range, 99.0f);
    const float k = 100.0f / (100.0f - range);
    std::int32_t left = std::min(static_cast<std::int32_t>(std::trunc(cx - k * cx - 0.5f)), 0);
    std::int32_t top = std::min(static_cast<std::int32_t>(std::trunc(cy - k * cy - 0.5f)), 0);
    std::int32_t right = std::max(wi, static_cast<std::int32_t>(std::trunc(cx - (cx - w) * k + 0.5f)));
    std::int32_t bottom = std::max(hi, static_cast<std::int32_t>(std::trunc(cy - (cy - h) * k + 0.5f)));
    const std::int32_t dx = std::min(std::max(-left, right - wi), wi);
    const std::int32_t dy = std::min(std::max(-top, bottom - hi), hi);
    const std::int32_t n = std::max(static_cast<std::int32_t>(std::hypot(double(dx), double(dy))), 10);
    const float sampleStep = range * 0.01f / static_cast<float>(n);
    if (keep) {
        left = top = 0;
        right = wi;
        bottom = hi;
    } else {
        // The extent is cut at the far side, but never into the image itself: an image too wide for its
        // growth on both sides keeps all of itself and is cut at the near side for the rest.
        right = std::max(std::min(right, left + kMaxSide), std::min(wi, kMaxSide));
        bottom = std::max(std::min(bottom, top + kMaxSide), std::min(hi, kMaxSide));
        left = std::max(left, right - kMaxSide);
        top = std::max(top, bottom - kMaxSide);
        correction[0] -= 0.5f * static_cast<float>((right - wi) + left);
        correction[1] -= 0.5f * static_cast<float>((bottom - hi) + top);
    }
    shared->constants.data = {n, sampleStep, {cx, cy}, {static_cast<float>(left), static_cast<float>(top)}, {}};
    shared->constants.update();
    auto output = Media::ResourceBuffer::makeOverwritten(static_cast<std::uint32_t>(right - left),
                                                         static_cast<std::uint32_t>(bottom - top));
    shared->radial.draw(*output, input, shared->constants, nullptr);
    return output;
}

}  // namespace Effect
