#include "effects/ShapeFilter.h"

#include "effect/EffectService.h"
#include "effects/BokashiFilter.h"
#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

std::shared_ptr<ShapeFilter::CommonResource> ShapeFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->pass, "ShapeFilter.hlsl", nullptr, "Effect::ShapeFilter::createResource");
    return shared;
}

void ShapeFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    constexpr const char* kPlace = "Effect::ShapeFilter::filterVideo";
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    if (!input || input->empty()) {
        out = std::move(input);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    // As ぼかし reads its own 範囲: a script's value below zero or no number blurs nothing, and one past the
    // largest image blurs as that size does instead of wrapping round.
    const std::int32_t r = BokashiFilter::radiusOf(range.getValue(section));
    BokashiFilter& blur = EffectService::getDefaultEffect<BokashiFilter>();
    std::unique_ptr<Media::ResourceBuffer> blurred = blur.execute(input->clone(), r, 0, BokashiFilter::kRepeat);
    // A script may move 強さ to any number: one that is no number sharpens nothing and an infinite one
    // sharpens as the item's end does, while a finite one past any float is held where its product with
    // the difference of any two half-float pixels is still a number. A level that is no number or
    // infinite would turn every flat area, where the pixel equals its blurred copy, into no number.
    const float level = ControlMath::heldWithin(FilterPasses::finiteValue(strength, section) * 0.01, 1.0e30);
    FilterPasses::bindConstants(FilterPasses::smallConstants(level, kPlace));
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    shared->pass.draw2(*output, *input, *blurred, nullptr);
    out = std::move(output);
}

}  // namespace Effect
