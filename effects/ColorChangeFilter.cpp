#include "effects/ColorChangeFilter.h"

#include <algorithm>

#include "effect/EffectService.h"
#include "effects/ChromaKeyFilter.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterPasses.h"
#include "effects/YuvColour.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {
constexpr const char* kCreate = "Effect::ColorChangeFilter::createResource";
}

std::shared_ptr<ColorChangeFilter::CommonResource> ColorChangeFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->convert, "ColorChangeFilter.hlsl", "convert", kCreate);
    FilterPasses::loadPass(shared->convertDirect, "ColorChangeFilter.hlsl", "convertDirect", kCreate);
    shared->constants.create();
    return shared;
}

void ColorChangeFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                    std::unique_ptr<Media::ResourceBuffer>&& in) {
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    if (before.noColor || after.noColor || !input || input->empty()) {
        out = std::move(input);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared)
        throw System::Exception::fromMessage("Effect::ColorChangeFilter::filterVideo", "shaders not created.", nullptr);
    // A movement may give any number: one past the int32 range is still a box wider than any image.
    const std::int32_t n = std::max(0, FilterPasses::pixelCount(boundary.getValue(section)));
    const std::array<float, 4> from = ExpandedColorFilter::lookupColor(section, *this, before);
    const std::array<float, 4> to = ExpandedColorFilter::lookupColor(section, *this, after);
    Constants& c = shared->constants.data;
    const YuvColour::Yuv a = YuvColour::fromRgb(to);
    const YuvColour::Yuv b = YuvColour::fromRgb(from);
    c.afterY = a[0];
    c.afterU = a[1];
    c.afterV = a[2];
    c.beforeY = std::max(0.001f, b[0]);
    c.beforeU = b[1];
    c.beforeV = b[2];
    c.range = n;
    const float side = static_cast<float>(2 * n + 1);
    c.divie = 1.0f / (side * side);
    c.correct = colorCorrection.value ? 1.0f : 0.0f;
    // A range that is no number counts 0, an infinite one as the nearer end of the item's range, as for the key.
    const double hues = FilterPasses::finiteValue(hueRange, section);
    const double saturations = FilterPasses::finiteValue(saturationRange, section);
    const ChromaKeyFilter::Constants key =
        ChromaKeyFilter::keyConstants(from[0], from[1], from[2], hues, saturations, n, false, false);
    c.keyH = key.keyH;
    c.keyS = key.keyS;
    c.lenH = key.lenH;
    c.lenS = key.lenS;
    // The range is the registered クロマキー's, with or without 境界補正: without it the filter fails alike.
    ChromaKeyFilter& chromaKey = EffectService::getDefaultEffect<ChromaKeyFilter>();
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    if (n < 1) {
        // Each pixel's key map from the pixel alone: one pass makes and uses it.
        shared->constants.update();
        shared->convertDirect.draw(*output, *input, shared->constants, nullptr);
    } else {
        std::unique_ptr<Media::ResourceBuffer> map =
            chromaKey.makeKeyMap(*input, from[0], from[1], from[2], hues, saturations, n, false, false);
        shared->constants.update();
        FilterPasses::bindConstants(shared->constants);
        shared->convert.draw2(*output, *input, *map, nullptr);
    }
    out = std::move(output);
}

}  // namespace Effect
