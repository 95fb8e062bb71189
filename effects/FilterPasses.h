#pragma once
// What the colour and pixel filters share for their passes: their shaders found in the program by file
// and entry point, the built-in shader set with its shared 16-byte constants, and the blend and sampler
// states by number. Every call throws when the piece it needs is missing, so that only the object being
// drawn fails.
// Drawing thread (the video object worker), except loadPass (the registry, on the prototype).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "effect/EffectItemNumber.h"
#include "effects/ControlMath.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "platform/gpu/Resources.h"

namespace Effect::FilterPasses {

// Built-in pixel shaders by number.
inline constexpr std::uint32_t kCopyShader = 2;
inline constexpr std::uint32_t kFillShader = 3;
inline constexpr std::uint32_t kOpacityShader = 9;
inline constexpr std::uint32_t kBoxReduceXShader = 17;
inline constexpr std::uint32_t kBoxReduceYShader = 18;
inline constexpr std::uint32_t kBlendShader = 28;

// Blend states by number.
inline constexpr std::size_t kBlendOver = 0;
inline constexpr std::size_t kBlendUnder = 1;
inline constexpr std::size_t kBlendOverInsideAlpha = 3;  // colour over where the target has alpha, alpha kept
inline constexpr std::size_t kBlendMask = 8;             // target × source alpha
inline constexpr std::size_t kBlendColourMaskTakeAlpha = 10;
inline constexpr std::size_t kBlendSourceInsideAlpha = 15;  // source × target alpha, target dropped
inline constexpr std::size_t kBlendColourMask = 17;         // colour × source alpha, alpha kept

// Sampler states by number.
inline constexpr std::size_t kSamplerLinearBorder = 0;
inline constexpr std::size_t kSamplerLinearWrap = 2;

// An object with nothing to draw keeps its empty image: a filter starts with this and returns when it is
// true, having handed the image on as it came.
inline bool passesEmptyImage(std::unique_ptr<Media::ResourceBuffer>& out, std::unique_ptr<Media::ResourceBuffer>& in) {
    if (in && !in->empty()) return false;
    out = std::move(in);
    return true;
}

// A size or distance in pixels where a pass needs a count: rounded to the nearest integer, halves away from
// zero. A movement (a track-bar script) may give any number: one that is no number counts 0, and one far
// past any image is held at 2^24, so that a value below zero never wraps round to a huge positive count
// and twice a count plus an image side still fits in 32 bits.
inline std::int32_t pixelCount(double value) {
    constexpr double kLimit = 16777216.0;
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

// The item's value at the context's time where a pass multiplies by it (a strength): a movement may give
// any number, and one that is no number counts 0 while an infinite one counts as the nearer end of the
// item's range, so that no infinity times zero puts NaN into the image. Finite values are used as they are.
inline double finiteValue(const Effect::EffectItemNumber& item, const Effect::FrameContext& context) {
    const double value = item.getValue(context);
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return (value > 0 ? item.maximum() : item.minimum()) / static_cast<double>(item.scale());
    return value;
}

// A point's coordinate in pixels where a pass places something (a centre): a movement may give any number,
// and one that is no number counts 0 while one far past any image (infinite included) is held at 2^22, so
// that it stays a finite float, a pixel centre's offset from it still holds its half pixel, and the pass's
// distances are numbers.
inline float pixelPosition(double value) { return ControlMath::heldWithin(value, 4194304.0); }

// An angle in degrees that a pass turns by: one that is no number or infinite counts 0, and one beyond the
// items' ten turns either way is reduced modulo a full turn (in double precision, so that one beyond a
// float still has its direction), so that its sine and cosine are numbers.
inline float turnAngle(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    if (std::fabs(degrees) > 3600) degrees = std::fmod(degrees, 360.0);
    return static_cast<float>(degrees);
}

// A size that becomes an image side, or a radius by which an image grows: a pixel count held between 0
// and the largest side an image can have, so that one below zero acts as none and one beyond any image as
// that side.
inline std::int32_t pixelExtent(double value) {
    return std::clamp(pixelCount(value), 0, static_cast<std::int32_t>(Media::ResourceBuffer::kMaxSize));
}

// Makes shader from the program's code of file (an entry point, or null for "main"); throws when it is
// not built in.
void loadPass(Media::PixelShader& shader, const char* file, const char* entry, const char* place);

Shader::BuiltinShaderList& builtins(const char* place);

// The shared 16-byte constants filled with values (the rest zero) and uploaded.
template <typename T>
Media::ConstantBufferCommon& smallConstants(const T& values, const char* place) {
    static_assert(sizeof(T) <= sizeof(Shader::BuiltinShaderList::SmallConstants));
    Shader::BuiltinShaderList& list = builtins(place);
    list.smallConstants.data = {};
    std::memcpy(list.smallConstants.data.bytes, &values, sizeof(T));
    list.smallConstants.update();
    return list.smallConstants;
}

// Binds constants at pixel slot b0 for the draws that bind none (draw2, drawNoConstant).
void bindConstants(const Media::ConstantBufferCommon& constants);

std::shared_ptr<Platform::Gpu::BlendState> blendState(std::size_t index);
void bindSampler(std::size_t index);

}  // namespace Effect::FilterPasses
