#include "effects/BasicExpand.h"

#include <algorithm>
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

// A side rounds to whole pixels, halves away from zero. A track script may return any value: a side
// below nothing adds nothing (it must not wrap round as an unsigned size), and a side far beyond the
// largest image is held low enough that the sum of the sides cannot overflow.
std::uint32_t wholePixels(double v) {
    constexpr double kFarBeyondAnyImage = 1 << 24;
    if (!(v > 0)) return 0;
    return static_cast<std::uint32_t>(std::lround(std::min(v, kFarBeyondAnyImage)));
}

}  // namespace

void BasicExpand::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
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
