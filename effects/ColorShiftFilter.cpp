#include "effects/ColorShiftFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/FilterPasses.h"
#include "effects/OptionList.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {
constexpr std::size_t kLinearTransparentBorder = 0;
// The farthest 強さ mixes beyond the shift: a difference of a whole unit then still fits a half float.
constexpr double kStrongestMix = 16384.0;
}  // namespace

std::shared_ptr<const EffectItemSelect::SharedList> ColorShiftFilter::typeList() {
    static const OptionList list = makeOptionList({L"赤緑A", L"赤青A", L"緑青A", L"赤緑B", L"赤青B", L"緑青B"});
    return list;
}

ColorShiftFilter::ColorShiftFilter() { declare(kFilter, kVideo, kVideo, L"光効果", true); }

std::shared_ptr<ColorShiftFilter::CommonResource> ColorShiftFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    constexpr const char* kCreate = "Effect::ColorShiftFilter::createResource";
    FilterPasses::loadPass(shared->passes[0][0], "ColorShiftFilter.hlsl", "shiftFull", kCreate);
    FilterPasses::loadPass(shared->passes[0][1], "ColorShiftFilter.hlsl", "shift", kCreate);
    FilterPasses::loadPass(shared->passes[1][0], "ColorShiftFilter.hlsl", "shiftWholeFull", kCreate);
    FilterPasses::loadPass(shared->passes[1][1], "ColorShiftFilter.hlsl", "shiftWhole", kCreate);
    shared->constants.create();
    return shared;
}

void ColorShiftFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                   std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    const std::int32_t kind = type.value;
    if (kind < 0 || kind > 5) {
        out = std::move(in);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::ColorShiftFilter::filterVideo", "shaders not created.", nullptr);
    }
    // A movement may give any number: one that is no number counts 0 and an infinite one the item's far
    // end. A turn too large for a 32-bit angle is taken modulo a full turn first, so that it has a sine.
    double degrees = FilterPasses::finiteValue(angle, section);
    if (!std::isfinite(static_cast<float>(degrees * 3.141592653589793 / 180.0))) degrees = std::fmod(degrees, 360.0);
    const auto theta = static_cast<float>(degrees * 3.141592653589793 / 180.0);
    // A width past any image is held far out (every shifted channel then falls outside), so that it stays a
    // float and its product with a sine of 0 a number.
    const float d = FilterPasses::pixelPosition(FilterPasses::finiteValue(width, section));
    const float dx = -std::sin(theta) * d, dy = std::cos(theta) * d;
    // The growth on each side, held where the grown image still has the largest side an image can have
    // (the input stays centred, and the shifted channels show where they still fall inside it).
    const auto growth = [](float shift, std::uint32_t side) {
        const std::uint32_t most =
            (Media::ResourceBuffer::kMaxSize - std::min(side, Media::ResourceBuffer::kMaxSize)) / 2;
        return static_cast<std::int32_t>(std::min(std::ceil(std::fabs(shift) - 0.001f), static_cast<float>(most)));
    };
    std::int32_t ex = growth(dx, in->width), ey = growth(dy, in->height);
    // Inside a filter object the image is the frame and keeps its size.
    if (section.filterObjectMode) ex = ey = 0;
    const float w = static_cast<float>(in->width), h = static_cast<float>(in->height);
    auto output = Media::ResourceBuffer::makeOverwritten(in->width + 2 * static_cast<std::uint32_t>(ex),
                                                         in->height + 2 * static_cast<std::uint32_t>(ey));
    Constants& c = shared->constants.data;
    c = {};
    c.inverseSize[0] = 1 / w;
    c.inverseSize[1] = 1 / h;
    c.offset[0] = static_cast<float>(-ex);
    c.offset[1] = static_cast<float>(-ey);
    // A strength far past the range is held where the mix of two pixels stays within a half float.
    c.alpha = ControlMath::heldWithin(FilterPasses::finiteValue(strength, section) * 0.01, kStrongestMix);
    c.mode = kind / 3;
    const float sx = dx / w, sy = dy / h;
    const bool redFirst = kind % 3 != 2, greenSecond = kind % 3 == 0;  // 赤緑, 赤青: red first; 赤緑: green second
    float* first = redFirst ? c.offsetR : c.offsetG;
    float* second = greenSecond ? c.offsetG : c.offsetB;
    first[0] = sx;
    first[1] = sy;
    second[0] = -sx;
    second[1] = -sy;
    // A shift within a thousandth of whole pixels samples texel centres: below the bilinear weights'
    // 1/256 steps, the sample is the texel.
    const float wx = std::round(dx), wy = std::round(dy);
    // Shifts past any image's side sample outside it either way; they stay in the sampled pass, whose
    // offsets are floats, rather than in whole pixels that would not fit 32 bits.
    constexpr float kFarthestWhole = 2.0f * Media::ResourceBuffer::kMaxSize;
    const bool whole = std::fabs(dx - wx) < 1e-3f && std::fabs(dy - wy) < 1e-3f && std::fabs(wx) <= kFarthestWhole &&
                       std::fabs(wy) <= kFarthestWhole;
    shared->constants.update();
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    if (d3d.samplerStates) d3d.bindPixelSampler0(d3d.samplerStates->get(kLinearTransparentBorder));
    // Only 強さ 100 leaves the unshifted pixel out; a script's value past 100 mixes beyond the shift.
    shared->passes[whole ? 1 : 0][c.alpha != 1 ? 1 : 0].draw(*output, *in, shared->constants, nullptr);
    in.reset();
    out = std::move(output);
}

}  // namespace Effect
