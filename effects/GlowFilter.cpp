#include "effects/GlowFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "effect/EffectService.h"
#include "effectShaders.h"
#include "effects/BokashiFilter.h"
#include "effects/ControlMath.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterPasses.h"
#include "effects/LightPasses.h"
#include "effects/OptionList.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> GlowFilter::shapeList() {
    static const OptionList list = makeOptionList(
        {L"通常", L"クロス(4本)", L"クロス(6本)", L"クロス(8本)", L"クロス(10本)", L"クロス(12本)", L"ライン"});
    return list;
}

GlowFilter::GlowFilter() {
    declare(kFilter, kVideo, kVideo, L"光効果", true);
    lightColor.noColor = 1;
}

std::shared_ptr<GlowFilter::CommonResource> GlowFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "GlowFilter.hlsl", "streak");
    if (!code)
        throw System::Exception::fromMessage("Effect::GlowFilter::createResource", "shader not embedded.", "streak");
    shared->streak.loadFromMemory(code->data(), code->size());
    shared->constants.create();
    return shared;
}

void GlowFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    // ぼかし serves the halo and the blur after the streaks only: streaks with ぼかし 0 draw without it.
    // Without it registered a drawing that needs it fails the object only.
    const auto blurring = []() -> BokashiFilter& { return EffectService::getDefaultEffect<BokashiFilter>(); };
    CommonResource* shared = commonResource();
    if (!shared)
        throw System::Exception::fromMessage("Effect::GlowFilter::filterVideo", "shaders not created.", nullptr);
    const std::int32_t form = shape.value;
    // A script may give 強さ and しきい値 any number: none counts 0 and an infinite one the range's nearer
    // end. Below 0 either counts 0, as the range's start: a strength below it made light of negative colour
    // and a threshold below it lit the transparent pixels too, a box round the object. A strength far past
    // the range is held at the brightest light.
    const double percent = std::max(FilterPasses::finiteValue(strength, section), 0.0) * 0.01;
    const float s = ControlMath::heldWithin(percent * (form == kShapeNormal ? 128 : 32), LightPasses::kBrightestLight);
    std::unique_ptr<Media::ResourceBuffer> light = LightPasses::extractLight(
        *in, static_cast<float>(std::max(FilterPasses::finiteValue(threshold, section), 0.0) * 0.01), s, s);
    if (!lightColor.noColor) LightPasses::tint(*light, ExpandedColorFilter::lookupColor(section, *this, lightColor));

    // Inside a filter object the image is the frame and keeps its size.
    const bool keep = keepSize.value || section.filterObjectMode;
    const auto r = FilterPasses::pixelCount(spread.getValue(section));
    const std::uint32_t grow = keep ? 0 : 2 * static_cast<std::uint32_t>(std::max(r, 0));
    // Reused storage: the first streak is drawn unblended (added onto transparent it is the same), and
    // without one the glow is cleared before the halo's rectangles are added.
    auto glow = Media::ResourceBuffer::makeOverwritten(in->width + grow, in->height + grow);
    bool written = false;
    const auto fr = static_cast<float>(r);
    // A script may give 比率 and 角度 any number: a ratio that is no number counts 0 and an infinite one the
    // range's nearer end; an angle that is no number or infinite has no direction and draws as 0 does, and
    // one past any float keeps its direction.
    const auto rho = static_cast<float>(FilterPasses::finiteValue(ratio, section) * 0.01);
    const float fs = rho * fr;
    const float a = FilterPasses::turnAngle(angle.getValue(section));

    struct Streak {
        float length, backward, angle;
    };
    std::vector<Streak> streaks;
    switch (form) {
        case 1:
            streaks = {{fr, 1, a}, {fs, 1, a + 90}};
            break;
        case 2:
            streaks = {{fr, rho, a}, {fr, rho, a + 120}, {fr, rho, a - 120}};
            break;
        case 3:
            streaks = {{fr, 1, a}, {fs, 1, a + 45}, {fr, 1, a + 90}, {fs, 1, a - 45}};
            break;
        case 4:
            for (const float turn : {0.0f, 72.0f, 144.0f, 216.0f, 288.0f}) streaks.push_back({fr, rho, a + turn});
            break;
        case 5:
            streaks = {{fr, 1, a},      {fs, 1, a + 30},  {fr, 1, a + 60},
                       {fs, 1, a + 90}, {fr, 1, a + 120}, {fs, 1, a + 150}};
            break;
        case 6:
            streaks = {{fs, 1, a + 90}};
            break;
        default:
            break;
    }
    const bool halo = form < 1 || form > 6;
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    const float lw = static_cast<float>(light->width), lh = static_cast<float>(light->height);
    for (const Streak& streak : streaks) {
        if (streak.length <= 0) continue;
        const auto n = std::max(static_cast<std::int32_t>(std::ceil(std::min(streak.length, std::hypot(lw, lh)))), 5);
        const float theta = streak.angle * 0.017453292f;
        const float unit = streak.length / static_cast<float>(n);
        shared->constants.data = {
            {(lw - static_cast<float>(glow->width)) * 0.5f, (lh - static_cast<float>(glow->height)) * 0.5f},
            {-std::sin(theta) * unit, std::cos(theta) * unit},
            streak.backward,
            n,
            {}};
        shared->constants.update();
        shared->streak.draw(*glow, *light, shared->constants,
                            written ? d3d.blendStates->get(LightPasses::kAdd) : nullptr);
        written = true;
    }
    if (!written) {
        static constexpr float kTransparent[4] = {0, 0, 0, 0};
        glow->clear(kTransparent);
    }
    if (halo) {
        // A softer and a wider blur of the light added together.
        const std::int32_t h = std::max(r, 0) / 2;
        std::unique_ptr<Media::ResourceBuffer> soft =
            blurring().execute(std::move(light), h, 0, BokashiFilter::kExpand);
        LightPasses::place(*soft, *glow, LightPasses::kAdd);
        std::unique_ptr<Media::ResourceBuffer> wide =
            blurring().executeBox(std::move(soft), std::max(r, 0) - h, BokashiFilter::kExpand);
        LightPasses::place(*wide, *glow, LightPasses::kAdd);
    }
    light.reset();
    const auto bl = FilterPasses::pixelCount(blur.getValue(section));
    if (bl > 0)
        glow = blurring().executeBox(std::move(glow), bl, keep ? BokashiFilter::kTransparent : BokashiFilter::kExpand);
    if (!lightOnly.value) LightPasses::place(*in, *glow, LightPasses::kAddUnder);
    in.reset();
    out = std::move(glow);
}

}  // namespace Effect
