#include "effects/BasicExpand.h"

#include <cmath>
#include <cstring>

#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

// The built-in programs that read the input shifted by an integer offset: transparent outside it, or
// with the position clamped into it.
constexpr std::uint32_t kShiftShader = 5;
constexpr std::uint32_t kShiftClampedShader = 6;

std::uint32_t wholePixels(double v) { return static_cast<std::uint32_t>(std::lround(v)); }

}  // namespace

void BasicExpand::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    // The items' minimum is 0, so each side rounds to a whole number of pixels at or above 0.
    const std::uint32_t t = wholePixels(top.getValue(section));
    const std::uint32_t b = wholePixels(bottom.getValue(section));
    const std::uint32_t l = wholePixels(left.getValue(section));
    const std::uint32_t r = wholePixels(right.getValue(section));
    if ((t < 1 && b < 1 && l < 1 && r < 1) || !in || in->empty()) {
        out = std::move(in);
        return;
    }
    Shader::BuiltinShaderList* shaders = Shader::BuiltinShaderList::current();
    if (!shaders) {
        throw System::Exception::fromMessage("Effect::BasicExpand::filterVideo", "built-in shaders not created.",
                                             nullptr);
    }
    auto expanded = Media::ResourceBuffer::makeOverwritten(in->width + l + r, in->height + t + b);
    const std::int32_t offset[2] = {-static_cast<std::int32_t>(l), -static_cast<std::int32_t>(t)};
    auto& constants = shaders->smallConstants;
    constants.data = {};
    std::memcpy(constants.data.bytes, offset, sizeof(offset));
    constants.update();
    shaders->pixelShader(fill.value ? kShiftClampedShader : kShiftShader).draw(*expanded, *in, constants, nullptr);
    out = std::move(expanded);
}

}  // namespace Effect
