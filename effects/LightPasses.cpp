/*
 * Runs the built-in shaders as single passes: each one fetches its shader from the current list,
 * writes its constants and draws at once, before another pass can overwrite them. The blend entry
 * decides what becomes of the target's old pixels. place only works out a centring offset and
 * leaves the drawing to placeAt, which narrows it to the overlap of the two images where the blend
 * allows.
 */
#include "effects/LightPasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "system/Exception.h"

namespace Effect::LightPasses {

namespace {

constexpr std::uint32_t kFillShader = 3, kShiftShader = 5, kBrightPartShader = 24;

// Throws instead of returning null, so the passes use the list unchecked; they call this before
// they create or draw anything.
Shader::BuiltinShaderList& builtins() {
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    if (!list) throw System::Exception::fromMessage("Effect::LightPasses", "built-in shaders not loaded.", nullptr);
    return *list;
}

// The bytes are cleared first because a value may be shorter than 16 bytes: the three floats of
// extractLight would otherwise leave the last four bytes of an earlier pass behind. The returned
// buffer is the shared one, so draw with it before the next call.
template <typename T>
Media::ConstantBufferCommon& small(Shader::BuiltinShaderList& list, const T& value) {
    static_assert(sizeof(T) <= 16);
    std::memset(list.smallConstants.data.bytes, 0, sizeof(list.smallConstants.data.bytes));
    std::memcpy(list.smallConstants.data.bytes, &value, sizeof(value));
    list.smallConstants.update();
    return list.smallConstants;
}

std::shared_ptr<Platform::Gpu::BlendState> blendState(std::size_t blend) {
    return blend == kCopy ? nullptr : Media::Direct3DService::Get().blendStates->get(blend);
}

}  // namespace

std::unique_ptr<Media::ResourceBuffer> extractLight(Media::ResourceBuffer& input, float threshold, float ratio,
                                                    float limit) {
    Shader::BuiltinShaderList& list = builtins();
    const float constants[3] = {threshold, ratio, limit};
    auto light = Media::ResourceBuffer::makeOverwritten(input.width, input.height);
    list.pixelShader(kBrightPartShader).draw(*light, input, small(list, constants), nullptr);
    return light;
}

void fill(Media::ResourceBuffer& target, const std::array<float, 4>& colour, std::size_t blend) {
    Shader::BuiltinShaderList& list = builtins();
    // The shader is given the colour alone; the target's own pixels count only through the blend
    // entry, which is how tint keeps the light's shape.
    list.pixelShader(kFillShader).drawGenerate(target, small(list, colour), blendState(blend));
}

void place(Media::ResourceBuffer& source, Media::ResourceBuffer& target, std::size_t blend) {
    // The sides are made signed before subtracting, since a target larger than the source would
    // wrap around unsigned. Widths 100 and 160 give -30, so source column 0 lands on target column
    // 30.
    placeAt(source, target, (static_cast<std::int32_t>(source.width) - static_cast<std::int32_t>(target.width)) / 2,
            (static_cast<std::int32_t>(source.height) - static_cast<std::int32_t>(target.height)) / 2, blend);
}

void placeAt(Media::ResourceBuffer& source, Media::ResourceBuffer& target, std::int32_t dx, std::int32_t dy,
             std::size_t blend) {
    Shader::BuiltinShaderList& list = builtins();
    const std::int32_t offset[2] = {dx, dy};
    Media::PixelShader& shift = list.pixelShader(kShiftShader);
    // Where a transparent source leaves the target as it is, only the source's rectangle in the target is
    // drawn: a halo placed into a frame grown for a larger one touches a fraction of it.
    if (blend != kAdd && blend != kAddUnder && blend != kOver) {
        // With the other blends, kCopy for one, the transparent surroundings of the source change
        // the target too, so all of it must be drawn.
        shift.draw(target, source, small(list, offset), blendState(blend));
        return;
    }
    // The target's pixels p on one axis whose source pixel p + along lies inside the source.
    const auto span = [](std::int32_t along, std::uint32_t sourceSide, std::uint32_t targetSide) {
        // Worked in 64 bits so that neither the negation nor the subtraction can overflow. With
        // along -30, a source side of 100 and a target side of 160, the span is 30 to 130.
        const std::int64_t from = std::max<std::int64_t>(-std::int64_t{along}, 0);
        const std::int64_t to = std::min<std::int64_t>(std::int64_t{sourceSide} - along, targetSide);
        return std::pair<std::int64_t, std::int64_t>{from, to};
    };
    const auto [left, right] = span(dx, source.width, target.width);
    const auto [top, bottom] = span(dy, source.height, target.height);
    // Images that don't overlap give an empty or reversed span, which would make a viewport
    // without a positive size.
    if (left >= right || top >= bottom) return;
    const Platform::Gpu::Viewport rect{static_cast<float>(left),
                                       static_cast<float>(top),
                                       static_cast<float>(right - left),
                                       static_cast<float>(bottom - top),
                                       0,
                                       1};
    shift.drawRect(target, source, small(list, offset), blendState(blend), rect);
}

}  // namespace Effect::LightPasses
