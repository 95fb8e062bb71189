/*
 * Keys out a colour by building a mask of the image and multiplying the image by it in place, so
 * the result keeps the input's size and buffer. The settings go into the constant buffer that the
 * shared resource holds, which must be updated before the first pass is drawn. The radius n then
 * picks one of three ways to apply the mask: directly, through two box passes, or through running
 * sums.
 */
#include "effects/ColorKeyFilter.h"

#include <algorithm>

#include "effects/FilterPasses.h"
#include "effects/YuvColour.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {
constexpr const char* kCreate = "Effect::ColorKeyFilter::createResource";
constexpr const char* kPlace = "Effect::ColorKeyFilter::filterVideo";
}  // namespace

std::shared_ptr<ColorKeyFilter::CommonResource> ColorKeyFilter::makeCommonResource() {
    // Without a GPU service there are no shaders; filterVideo then throws once it has an image to
    // key.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->mask, "ColorKeyFilter.hlsl", "mask", kCreate);
    FilterPasses::loadPass(shared->boundaryRows, "ColorKeyFilter.hlsl", "boundaryRows", kCreate);
    FilterPasses::loadPass(shared->boundaryColumns, "ColorKeyFilter.hlsl", "boundaryColumns", kCreate);
    FilterPasses::loadPass(shared->boundaryFromSums, "ColorKeyFilter.hlsl", "boundaryFromSums", kCreate);
    RunningSums::load(shared->sums, kCreate);
    shared->constants.create();
    return shared;
}

void ColorKeyFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                 std::unique_ptr<Media::ResourceBuffer>&& in) {
    // Ownership moves first, so the early return below hands the input back untouched, without
    // needing shaders.
    out = std::move(in);
    if (keyColor.noColor || !out || out->empty()) return;
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    // A movement may give any number: one past the int32 range is still a box wider than any image.
    const std::int32_t n = std::max(0, FilterPasses::pixelCount(boundary.getValue(section)));
    Constants& c = shared->constants.data;
    const YuvColour::Yuv key =
        YuvColour::fromRgb(keyColor.red / 255.0f, keyColor.green / 255.0f, keyColor.blue / 255.0f);
    c.key[0] = key[0];
    c.key[1] = key[1];
    c.key[2] = key[2];
    // A range that is no number counts 0 (nothing keyed), not as one that holds every colour.
    c.len[0] = static_cast<float>(FilterPasses::finiteValue(luminanceRange, section) / 4096);
    // U and V share one half-width: the default 400 gives 400 / 4096, about 0.098.
    c.len[1] = c.len[2] = static_cast<float>(FilterPasses::finiteValue(differenceRange, section) / 4096);
    c.range = n;
    const float side = static_cast<float>(2 * n + 1);
    // The reciprocal of the box's pixel count: n = 1 gives side 3 and 1/9.
    c.divie = 1.0f / (side * side);
    shared->constants.update();

    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    // The mask needs its own target, since a pass cannot read the image it is drawing to.
    Media::ResourceBuffer mask(out->width, out->height, d3d.maskFormat);
    shared->mask.draw(mask, *out, shared->constants, nullptr);
    const auto multiply = FilterPasses::blendState(FilterPasses::kBlendMask);
    // Radius 0 needs no box, so the mask multiplies the image as it is.
    if (n < 1) {
        FilterPasses::builtins(kPlace).pixelShader(FilterPasses::kCopyShader).drawNoConstant(*out, mask, multiply);
    } else if (n >= kRunningSumRadius) {
        auto rowSums = RunningSums::build(shared->sums, mask, false, 3);
        Media::ResourceBuffer rows(out->width, out->height, RunningSums::kFormat);
        // Columns -n to n are summed unscaled, as boundaryRows does, so the scaling is left to the
        // last pass.
        RunningSums::box(shared->sums, shared->sums.boxScalar, *rowSums, rows, false, -n, n, out->width, 1.0f);
        auto columnSums = RunningSums::build(shared->sums, rows, true, 0);
        // draw2 takes no constants, so they are bound here, after the running-sum passes.
        FilterPasses::bindConstants(shared->constants);
        shared->boundaryFromSums.draw2(*out, *columnSums, mask, multiply);
    } else {
        // The mask is 0 or 1, so the row sums (at most 161) are whole numbers that the working format holds
        // exactly.
        auto rows = Media::ResourceBuffer::makeOverwritten(out->width, out->height);
        shared->boundaryRows.draw(*rows, mask, shared->constants, nullptr);
        FilterPasses::bindConstants(shared->constants);
        shared->boundaryColumns.draw2(*out, *rows, mask, multiply);
    }
}

}  // namespace Effect
