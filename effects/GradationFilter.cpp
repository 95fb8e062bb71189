#include "effects/GradationFilter.h"

#include <cmath>

#include "effects/ControlMath.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterPasses.h"
#include "effects/OptionList.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> GradationFilter::shapeList() {
    static const OptionList list = makeOptionList({L"線形", L"円形", L"矩形", L"凸形"});
    return list;
}

GradationFilter::GradationFilter() {
    declare(kFilter, kVideo, kVideo, L"色調整", true);
    endColor.noColor = 1;
}

std::shared_ptr<GradationFilter::CommonResource> GradationFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->gradient, "GradationFilter.hlsl", nullptr,
                           "Effect::GradationFilter::createResource");
    shared->constants.create();
    return shared;
}

void GradationFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                  std::unique_ptr<Media::ResourceBuffer>&& in) {
    constexpr const char* kPlace = "Effect::GradationFilter::filterVideo";
    out = std::move(in);
    if (!out || out->empty()) return;
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    Constants& c = shared->constants.data;
    c = Constants{};
    // A movement may give any number. An angle that is no number counts 0, an infinite one as the range's
    // end (whole turns) and one past it is taken modulo a full turn, so that the direction is a number.
    const double theta = FilterPasses::turnAngle(FilterPasses::finiteValue(angle, section)) * 0.017453292;
    c.direction[0] = static_cast<float>(std::sin(theta));
    c.direction[1] = static_cast<float>(-std::cos(theta));
    auto colour = [&](const EffectItemColor& item, float* target) {
        if (item.noColor) return;
        const std::array<float, 4> rgba = ExpandedColorFilter::lookupColor(section, *this, item);
        for (int i = 0; i < 4; ++i) target[i] = rgba[static_cast<std::size_t>(i)];
    };
    colour(startColor, c.col0);
    colour(endColor, c.col1);
    // The centre and the width likewise, and one far past any image is held where it still is a number
    // the gradient's distances can be measured against.
    c.offset[0] = -FilterPasses::pixelPosition(out->width * 0.5 + FilterPasses::finiteValue(centerX, section));
    c.offset[1] = -FilterPasses::pixelPosition(out->height * 0.5 + FilterPasses::finiteValue(centerY, section));
    c.type = shape.value;
    c.range = FilterPasses::pixelPosition(FilterPasses::finiteValue(width, section) + (c.type == 0 ? 1 : 0));
    shared->constants.update();
    auto gradient = Media::ResourceBuffer::makeOverwritten(out->width, out->height);
    shared->gradient.drawGenerate(*gradient, shared->constants, nullptr);

    // A blend of colours within 0..1 is at most three times the strength, so a strength held at a quarter
    // of the largest half float (a finite script value may be far past any float) keeps the mix a number.
    const float s = ControlMath::heldWithin(FilterPasses::finiteValue(strength, section) * 0.01, 16384.0);
    const auto insideAlpha = FilterPasses::blendState(FilterPasses::kBlendOverInsideAlpha);
    Shader::BuiltinShaderList& builtins = FilterPasses::builtins(kPlace);
    const std::int32_t mode = blendMode.value;
    if (mode == 0) {
        builtins.pixelShader(FilterPasses::kOpacityShader)
            .draw(*out, *gradient, FilterPasses::smallConstants(s, kPlace), insideAlpha);
        return;
    }
    struct BlendConstants {
        std::int32_t blend;
        float alpha;
    };
    std::unique_ptr<Media::ResourceBuffer> copy = out->clone();
    FilterPasses::bindConstants(FilterPasses::smallConstants(BlendConstants{mode, s}, kPlace));
    builtins.pixelShader(FilterPasses::kBlendShader).draw2(*out, *gradient, *copy, insideAlpha);
}

}  // namespace Effect
