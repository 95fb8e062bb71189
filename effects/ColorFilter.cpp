#include "effects/ColorFilter.h"

#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {
constexpr const char* kPlace = "Effect::ColorFilter::filterVideo";

// The items as the pass's floats: a movement may give a finite number that no float holds (1e300). A
// factor past the largest half float, or a shift by 明るさ past 1e9, already takes every channel it moves
// beyond anything the image holds, so each is held there: the pass's products stay numbers, and a channel
// that a factor leaves where it is (a half under コントラスト) stays exact.
float heldFactor(double value) { return Effect::ControlMath::heldWithin(value, 65504.0); }
float heldShift(double value) { return Effect::ControlMath::heldWithin(value, 1.0e9); }
}  // namespace

std::shared_ptr<ColorFilter::CommonResource> ColorFilter::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->pass, "ColorFilter.hlsl", nullptr, "Effect::ColorFilter::createResource");
    shared->constants.create();
    return shared;
}

ColorFilter::Constants ColorFilter::constantsAt(const Render::RenderSection& section) const {
    // With 飽和する off nothing clamps the result, so a script's value that is no number or infinite must
    // not reach the pass as one, nor a finite one that becomes infinite as a float.
    Constants c;
    c.contrast = heldFactor(FilterPasses::finiteValue(contrast, section) * 0.01);
    c.brightness =
        static_cast<float>((heldShift(FilterPasses::finiteValue(brightness, section) * 0.01) - 1.5) * c.contrast + 0.5);
    // A turn past the range is taken modulo a full turn, so that its sine and cosine are numbers.
    c.hue = FilterPasses::turnAngle(FilterPasses::finiteValue(hue, section)) * 0.017453292f;
    c.luminance = heldFactor(FilterPasses::finiteValue(luminance, section) * 0.01);
    c.chroma = heldFactor(FilterPasses::finiteValue(saturation, section) * 0.01);
    c.processSaturate = saturate.value ? 1 : 0;
    c.processYUV = (c.hue != 0 || c.luminance != 1 || c.chroma != 1) ? 1 : 0;
    return c;
}

void ColorFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    std::unique_ptr<Media::ResourceBuffer> input = std::move(in);
    if (!input || input->empty()) {
        out = std::move(input);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    shared->constants.data = constantsAt(section);
    shared->constants.update();
    auto output = Media::ResourceBuffer::makeOverwritten(input->width, input->height);
    shared->pass.draw(*output, *input, shared->constants, nullptr);
    out = std::move(output);
}

}  // namespace Effect
