#include "effects/DropShadowFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effect/EffectService.h"
#include "effect/OutputView.h"
#include "effects/BokashiFilter.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterPasses.h"
#include "effects/LightPasses.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr std::uint32_t kCoverageColourShader = 8;  // c.a × colour

std::int32_t nearest(double v) { return FilterPasses::pixelCount(v); }

}  // namespace

void DropShadowFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                   std::unique_ptr<Media::ResourceBuffer>&& in) {
    // An object with nothing to draw keeps its empty image and casts no shadow.
    if (FilterPasses::passesEmptyImage(out, in)) return;
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    if (!list) {
        throw System::Exception::fromMessage("Effect::DropShadowFilter::filterVideo", "built-in shaders not loaded.",
                                             nullptr);
    }
    // A script may give 濃さ any number: none counts 0 and any other is held within the range, since it
    // is the shadow's alpha (one below 0 or above 1 is no coverage; drawn over, it turned negative or
    // brightened what lay below).
    const auto k = static_cast<float>(std::clamp(FilterPasses::finiteValue(density, section) * 0.01, 0.0, 1.0));
    std::array<float, 4> colour = ExpandedColorFilter::lookupColor(section, *this, color);
    for (float& v : colour) v *= k;
    std::memset(list->smallConstants.data.bytes, 0, sizeof(list->smallConstants.data.bytes));
    std::memcpy(list->smallConstants.data.bytes, colour.data(), sizeof(colour));
    list->smallConstants.update();
    auto shadow = Media::ResourceBuffer::makeOverwritten(in->width, in->height);
    list->pixelShader(kCoverageColourShader).draw(*shadow, *in, list->smallConstants, nullptr);
    // A spread below zero (a script's) blurs nothing.
    const std::int32_t d = std::max(0, nearest(spread.getValue(section)));
    // Without ぼかし registered this fails the object only.
    if (d > 0)
        shadow =
            EffectService::getDefaultEffect<BokashiFilter>().execute(std::move(shadow), d, 0, BokashiFilter::kExpand);
    const std::int32_t x = nearest(this->x.getValue(section)), y = nearest(this->y.getValue(section));
    float* const view = section.view.values.data();
    if (separateObject.value) {
        // The shadow is an object of its own, placed and blended by the output; the object follows over it.
        if (section.view.target) {
            view[OutputView::kPositionX] += static_cast<float>(x);
            view[OutputView::kPositionY] += static_cast<float>(y);
            section.outputVideo(*section.view.target, std::move(shadow));
            view[OutputView::kPositionX] -= static_cast<float>(x);
            view[OutputView::kPositionY] -= static_cast<float>(y);
        }
        out = std::move(in);
        return;
    }
    // The unblended copy of the shadow writes every pixel of the result (transparent outside the shadow).
    auto result = Media::ResourceBuffer::makeOverwritten(static_cast<std::uint32_t>(std::abs(x)) + shadow->width,
                                                         static_cast<std::uint32_t>(std::abs(y)) + shadow->height);
    const std::int32_t sx = x < 0 ? 0 : -x, sy = y < 0 ? 0 : -y;
    LightPasses::placeAt(*shadow, *result, sx, sy, LightPasses::kCopy);
    // The image lies in its shadow's middle: d in from each side, or less where the blur could not grow the
    // shadow past the largest side.
    const auto grownX = (static_cast<std::int32_t>(shadow->width) - static_cast<std::int32_t>(in->width)) / 2;
    const auto grownY = (static_cast<std::int32_t>(shadow->height) - static_cast<std::int32_t>(in->height)) / 2;
    LightPasses::placeAt(*in, *result, sx + x - grownX, sy + y - grownY, LightPasses::kOver);
    // The image stays where it was on the screen: the centre moves to the image's middle, by -x/2 and -y/2
    // unless the result was held at the largest side.
    const auto shift = [](std::int32_t at, std::uint32_t image, std::uint32_t whole) {
        return (2 * static_cast<float>(at) + static_cast<float>(image) - static_cast<float>(whole)) / 2;
    };
    view[OutputView::kCenterX] += shift(-(sx + x - grownX), in->width, result->width);
    view[OutputView::kCenterY] += shift(-(sy + y - grownY), in->height, result->height);
    in.reset();
    out = std::move(result);
}

}  // namespace Effect
