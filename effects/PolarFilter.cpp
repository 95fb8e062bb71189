#include "effects/PolarFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/OutputView.h"
#include "effectShaders.h"
#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {
constexpr std::size_t kMirrorAcrossSampler = 4;  // linear, mirrored in u, transparent border in v
}  // namespace

std::shared_ptr<PolarFilter::CommonResource> PolarFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "PolarFilter.hlsl", "polar");
    if (!code)
        throw System::Exception::fromMessage("Effect::PolarFilter::createResource", "shader not embedded.", "polar");
    shared->polar.loadFromMemory(code->data(), code->size());
    shared->constants.create();
    return shared;
}

void PolarFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (!in) return;
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::PolarFilter::filterVideo", "shaders not created.", nullptr);
    }
    constexpr double kPi = std::numbers::pi;
    const double w = in->width, h = in->height;
    // A script may move the widths anywhere: one that is no number counts 0, one below 0 acts as 0, and
    // one past any image is held at the largest image side (the output is cut there anyway).
    constexpr double kMostSide = Media::ResourceBuffer::kMaxSize;
    auto held = [](double v, double most) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, most); };
    const double c = held(centerWidth.getValue(section), kMostSide);
    const double ring = held(zoom.getValue(section), kMostSide * 100) / 100.0 * (w + h) / kPi;
    if (!(ring > 0)) {
        // A ring without width shows nothing of the image.
        in.reset();
        out.reset();
        return;
    }
    const double outer = ring + c;
    // A turn that a script moves beyond ten turns either way is first brought into one turn (adding turns
    // one by one far below zero never ended, and far above it the start angle lost its direction in a
    // float), and one that is no number or infinite turns nothing.
    double degrees = FilterPasses::turnAngle(rotation.getValue(section));
    while (degrees < 0) degrees += 360;
    const double theta0 = degrees * kPi / 180.0;
    // A swirl that is no number counts 0 and an infinite one the nearer end of its range; the turn per
    // pixel of radius is held where the angles stay finite floats, as any turn past it is a blur anyway.
    constexpr double kMostTurnPerPixel = 1.0e12;
    const double pia = std::clamp(FilterPasses::finiteValue(swirl, section) * 2 * kPi / (outer - c), -kMostTurnPerPixel,
                                  kMostTurnPerPixel);
    Constants& k = shared->constants.data;
    k.rsize = static_cast<float>(outer);
    k.offset = static_cast<float>(c);
    k.pix = static_cast<float>(theta0 + 3.5 * kPi);
    k.pia = static_cast<float>(pia);
    k.pio = static_cast<float>(std::min(std::fabs(pia * w * 2 * std::numbers::sqrt2 / (2 * kPi)), w));
    k.kx = static_cast<float>(w / (2 * kPi));
    k.ky = static_cast<float>((h + c) / outer);
    shared->constants.update();
    const auto side = static_cast<std::uint32_t>(std::min(std::ceil(2 * outer), kMostSide));
    auto output = Media::ResourceBuffer::makeOverwritten(side, side);
    // The ring is centred on the object.
    section.view.values[OutputView::kCenterX] = 0;
    section.view.values[OutputView::kCenterY] = 0;
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    if (d3d.samplerStates) d3d.bindPixelSampler0(d3d.samplerStates->get(kMirrorAcrossSampler));
    shared->polar.draw(*output, *in, shared->constants, nullptr);
    in.reset();
    out = std::move(output);
}

}  // namespace Effect
