#include "effects/ChromaKeyFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectItemNumber.h"
#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "effects/YuvColour.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {
constexpr const char* kCreate = "Effect::ChromaKeyFilter::createResource";
}

std::shared_ptr<ChromaKeyFilter::CommonResource> ChromaKeyFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->keyMap, "ChromaKeyFilter.hlsl", "keyMap", kCreate);
    FilterPasses::loadPass(shared->apply, "ChromaKeyFilter.hlsl", "apply", kCreate);
    FilterPasses::loadPass(shared->applyBoundary, "ChromaKeyFilter.hlsl", "applyBoundary", kCreate);
    FilterPasses::loadPass(shared->boundaryRows, "ChromaKeyFilter.hlsl", "boundaryRows", kCreate);
    FilterPasses::loadPass(shared->boundaryColumns, "ChromaKeyFilter.hlsl", "boundaryColumns", kCreate);
    FilterPasses::loadPass(shared->boundaryFromSums, "ChromaKeyFilter.hlsl", "boundaryFromSums", kCreate);
    RunningSums::load(shared->sums, kCreate);
    shared->constants.create();
    return shared;
}

ChromaKeyFilter::Constants ChromaKeyFilter::keyConstants(float r, float g, float b, double hueRange,
                                                         double saturationRange, std::int32_t boundary, bool correct,
                                                         bool transparent) {
    Constants c;
    const YuvColour::Yuv key = YuvColour::fromRgb(r, g, b);
    c.keyU = key[1];
    c.keyV = key[2];
    // A grey key has no hue; 0 keeps the distance defined.
    c.keyH = YuvColour::hue(c.keyU, c.keyV);
    c.keyS = std::max(0.001f, std::sqrt(c.keyU * c.keyU + c.keyV * c.keyV));
    // A range far past the circle (a finite number no float holds among them) keys as one just past it
    // does; held there it stays a number, so that a range below zero leaves the distances numbers as well
    // and a pixel outside the key is never put through the spill correction by a NaN.
    c.lenH = ControlMath::heldWithin(hueRange / 256, 1.0e9);
    c.lenS = ControlMath::heldWithin(saturationRange / 256, 1.0e9) * c.keyS;
    c.range = std::max(0, boundary);
    const float side = static_cast<float>(2 * c.range + 1);
    c.divie = 1.0f / (side * side);
    c.correct = correct ? 1.0f : 0.0f;
    c.transparent = transparent ? 0.0f : 1.0f;
    return c;
}

std::unique_ptr<Media::ResourceBuffer> ChromaKeyFilter::makeKeyMap(Media::ResourceBuffer& input, float r, float g,
                                                                   float b, double hueRange, double saturationRange,
                                                                   std::int32_t boundary, bool correct,
                                                                   bool transparent) {
    CommonResource* shared = commonResource();
    if (!shared)
        throw System::Exception::fromMessage("Effect::ChromaKeyFilter::makeKeyMap", "shaders not created.", nullptr);
    // A box at least as wide as the image's longer side (and of radius 2 or more) gives every pixel a
    // weight of 0: its sum is at most w × h < (2n + 1)² / 4, so (sum × divie − 1) × n + 1 ≤ 1 − 3n / 4 < 0.
    // Every larger radius gives the same key map, and holding it there keeps the sums' bounds in range.
    const std::int32_t widest =
        std::max({static_cast<std::int32_t>(input.width), static_cast<std::int32_t>(input.height), 2});
    boundary = std::min(boundary, widest);
    shared->constants.data = keyConstants(r, g, b, hueRange, saturationRange, boundary, correct, transparent);
    shared->constants.update();
    auto map = Media::ResourceBuffer::makeOverwritten(input.width, input.height);
    shared->keyMap.draw(*map, input, shared->constants, nullptr);
    const std::int32_t n = shared->constants.data.range;
    if (n < 1) return map;
    if (n >= kRunningSumRadius) {
        auto rowSums = RunningSums::build(shared->sums, *map, false, 3);
        Media::ResourceBuffer rows(input.width, input.height, RunningSums::kFormat);
        RunningSums::box(shared->sums, shared->sums.boxScalar, *rowSums, rows, false, -n, n, input.width, 1.0f);
        auto columnSums = RunningSums::build(shared->sums, rows, true, 0);
        auto corrected = Media::ResourceBuffer::makeOverwritten(input.width, input.height);
        FilterPasses::bindConstants(shared->constants);
        shared->boundaryFromSums.draw2(*corrected, *columnSums, *map, nullptr);
        return corrected;
    }
    auto rows = Media::ResourceBuffer::makeOverwritten(input.width, input.height);
    shared->boundaryRows.draw(*rows, *map, shared->constants, nullptr);
    auto corrected = Media::ResourceBuffer::makeOverwritten(input.width, input.height);
    FilterPasses::bindConstants(shared->constants);
    shared->boundaryColumns.draw2(*corrected, *rows, *map, nullptr);
    return corrected;
}

void ChromaKeyFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                  std::unique_ptr<Media::ResourceBuffer>&& in) {
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    if (keyColor.noColor || !input || input->empty()) {
        out = std::move(input);
        return;
    }
    // A movement may give any number: one past the int32 range is still a box wider than any image.
    const std::int32_t n = FilterPasses::pixelCount(boundary.getValue(section));
    // The keys read the colour's own bytes.
    const float r = keyColor.red / 255.0f, g = keyColor.green / 255.0f, b = keyColor.blue / 255.0f;
    const bool correct = colorCorrection.value != 0, transparent = transparencyCorrection.value != 0;
    // A range that is no number counts 0, an infinite one as the nearer end of the item's range.
    const double hues = FilterPasses::finiteValue(hueRange, section);
    const double saturations = FilterPasses::finiteValue(saturationRange, section);
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    if (n < 1) {
        // Each pixel's key from the pixel alone: one pass makes and applies it.
        CommonResource* shared = commonResource();
        if (!shared)
            throw System::Exception::fromMessage("Effect::ChromaKeyFilter::filterVideo", "shaders not created.",
                                                 nullptr);
        shared->constants.data = keyConstants(r, g, b, hues, saturations, n, correct, transparent);
        shared->constants.update();
        shared->apply.draw(*output, *input, shared->constants, nullptr);
    } else {
        std::unique_ptr<Media::ResourceBuffer> map =
            makeKeyMap(*input, r, g, b, hues, saturations, n, correct, transparent);
        FilterPasses::bindConstants(commonResource()->constants);
        commonResource()->applyBoundary.draw2(*output, *input, *map, nullptr);
    }
    out = std::move(output);
}

}  // namespace Effect
