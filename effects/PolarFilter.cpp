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

bool PolarFilter::ringConstants(double width, double height, double inner, double zoom, double degrees, double swirl,
                                Constants& out, std::uint32_t& side) {
    constexpr double kPi = std::numbers::pi;
    const double w = width, h = height;
    // A script may move the widths anywhere: one that is no number counts 0, one below 0 acts as 0, and
    // one past any image is held at the largest image side (the output is cut there anyway).
    constexpr double kMostSide = Media::ResourceBuffer::kMaxSize;
    auto held = [](double v, double most) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, most); };
    const double c = held(inner, kMostSide);
    const double ring = held(zoom, kMostSide * 100) / 100.0 * (w + h) / kPi;
    if (!(ring > 0)) return false;
    const double outer = ring + c;
    // A turn that a script moves beyond ten turns either way is first brought into one turn (adding turns
    // one by one far below zero never ended, and far above it the start angle lost its direction in a
    // float), and one that is no number or infinite turns nothing.
    degrees = FilterPasses::turnAngle(degrees);
    while (degrees < 0) degrees += 360;
    const double theta0 = degrees * kPi / 180.0;
    // The turn per pixel of radius is held where the angles stay finite floats, as any turn past it is a
    // blur anyway.
    constexpr double kMostTurnPerPixel = 1.0e12;
    const double pia = std::clamp(swirl * 2 * kPi / (outer - c), -kMostTurnPerPixel, kMostTurnPerPixel);
    out.rsize = static_cast<float>(outer);
    out.offset = static_cast<float>(c);
    out.pix = static_cast<float>(theta0 + 3.5 * kPi);
    out.pia = static_cast<float>(pia);
    out.pio = static_cast<float>(std::min(std::fabs(pia * w * 2 * std::numbers::sqrt2 / (2 * kPi)), w));
    out.kx = static_cast<float>(w / (2 * kPi));
    out.ky = static_cast<float>((h + c) / outer);
    // A ring wider than the largest image keeps its middle: the square is cut by the same amount on
    // every side (cut only at the far sides, the ring's centre would leave the object's centre).
    const double whole = std::ceil(2 * outer);
    side = static_cast<std::uint32_t>(std::min(whole, kMostSide));
    out.center = static_cast<float>(outer - (whole - side) / 2);
    return true;
}

void PolarFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (!in) return;
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::PolarFilter::filterVideo", "shaders not created.", nullptr);
    }
    // A swirl that is no number counts 0 and an infinite one the nearer end of its range.
    std::uint32_t side = 0;
    if (!ringConstants(in->width, in->height, centerWidth.getValue(section), zoom.getValue(section),
                       rotation.getValue(section), FilterPasses::finiteValue(swirl, section), shared->constants.data,
                       side)) {
        // A ring without width shows nothing of the image.
        in.reset();
        out.reset();
        return;
    }
    shared->constants.update();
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
