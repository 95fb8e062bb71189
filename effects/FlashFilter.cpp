#include "effects/FlashFilter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effect/EffectService.h"
#include "effect/OutputView.h"
#include "effects/BlurFilter.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterPasses.h"
#include "effects/LightPasses.h"
#include "effects/OptionList.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> FlashFilter::compositeList() {
    static const OptionList list = makeOptionList({L"前方に合成", L"後方に合成", L"光成分のみ"});
    return list;
}

FlashFilter::FlashFilter() {
    declare(kFilter, kVideo, kVideo, L"光効果", true);
    lightColor.noColor = 1;
}

void FlashFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    // Without 放射ブラー registered this fails the object only.
    BlurFilter& radial = EffectService::getDefaultEffect<BlurFilter>();
    // Inside a filter object the image is the frame and keeps its size.
    const bool keep = keepSize.value || section.filterObjectMode;
    std::array<float, 2> correction{};
    std::unique_ptr<Media::ResourceBuffer> light = radial.execute(
        *in, correction, 75, static_cast<float>(x.getValue(section)), static_cast<float>(y.getValue(section)), keep);
    section.view.values[OutputView::kCenterX] += correction[0];
    section.view.values[OutputView::kCenterY] += correction[1];
    // Where the input lies in the grown light.
    const auto offX = static_cast<std::int32_t>(
        std::lround((static_cast<float>(in->width) - static_cast<float>(light->width)) * 0.5f - correction[0]));
    const auto offY = static_cast<std::int32_t>(
        std::lround((static_cast<float>(in->height) - static_cast<float>(light->height)) * 0.5f - correction[1]));
    if (!lightColor.noColor) LightPasses::tint(*light, ExpandedColorFilter::lookupColor(section, *this, lightColor));
    // A script may give 強さ any number: none counts 0 and an infinite one the range's nearer end; below 0
    // it counts 0, as the range's start (a negative scale made light of negative colour).
    const auto s = static_cast<float>(std::max(FilterPasses::finiteValue(strength, section), 0.0) * 0.01);
    if (s < 1) LightPasses::fill(*light, {0, 0, 0, s}, LightPasses::kMultiplyBySource);
    switch (composite.value) {
        case 0:
            LightPasses::placeAt(*in, *light, offX, offY, LightPasses::kAddUnder);
            break;
        case 1:
            LightPasses::placeAt(*in, *light, offX, offY, LightPasses::kOver);
            break;
        default:
            break;  // the light alone
    }
    in.reset();
    out = std::move(light);
}

}  // namespace Effect
