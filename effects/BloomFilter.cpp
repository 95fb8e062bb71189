#include "effects/BloomFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectService.h"
#include "effects/BokashiFilter.h"
#include "effects/ControlMath.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterPasses.h"
#include "effects/LightPasses.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void BloomFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    // Without ぼかし registered this fails the object only.
    BokashiFilter& blurring = EffectService::getDefaultEffect<BokashiFilter>();
    // A script may give 強さ and しきい値 any number: none counts 0 and an infinite one the range's nearer
    // end. Below 0 either counts 0, as the range's start: a strength below it made light of negative colour
    // and a threshold below it lit the transparent pixels too, a box round the object. A strength far past
    // the range is held at the brightest light.
    float v = static_cast<float>(std::max(FilterPasses::finiteValue(strength, section), 0.0) * 0.01);
    if (v > 1) v = 3 * v - 2;
    const float s = ControlMath::heldWithin(v * 1.25f, LightPasses::kBrightestLight);
    std::unique_ptr<Media::ResourceBuffer> light = LightPasses::extractLight(
        *in, static_cast<float>(std::max(FilterPasses::finiteValue(threshold, section), 0.0) * 0.01), s, s);
    if (!lightColor.noColor) LightPasses::tint(*light, ExpandedColorFilter::lookupColor(section, *this, lightColor));

    // Inside a filter object the image is the frame and keeps its size.
    const bool keep = keepSize.value || section.filterObjectMode;
    const std::int32_t mode = keep ? BokashiFilter::kTransparent : BokashiFilter::kExpand;
    const std::int32_t r = FilterPasses::pixelExtent(spread.getValue(section));
    std::unique_ptr<Media::ResourceBuffer> result;
    if (keep) {
        result = in->clone();
    } else {
        const std::uint32_t grow = 2 * static_cast<std::uint32_t>(r);
        // The unblended copy writes every pixel of the result (transparent outside the image).
        result = Media::ResourceBuffer::makeOverwritten(in->width + grow, in->height + grow);
        LightPasses::place(*in, *result, LightPasses::kCopy);
    }
    in.reset();
    // Each radius k % of the one before: 50 (拡散速度 0) halves it.
    const std::int64_t k = std::int64_t{FilterPasses::pixelCount(spreadSpeed.getValue(section))} + 50;
    std::int32_t radius = r;
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<Media::ResourceBuffer> source = i < 3 ? light->clone() : std::move(light);
        std::unique_ptr<Media::ResourceBuffer> blurred = blurring.execute(std::move(source), radius, 0, mode);
        LightPasses::place(*blurred, *result, LightPasses::kAdd);
        // A speed beyond the item's range must not grow a radius past any image (nor past 32 bits).
        radius =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(k * radius / 100, 0, Media::ResourceBuffer::kMaxSize));
    }
    out = std::move(result);
}

}  // namespace Effect
