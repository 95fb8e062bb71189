#include "effects/ExpandedColorFilter.h"

#include <algorithm>

namespace Effect {

namespace {

std::uint8_t colorByte(const EffectItemNumber& item, const FrameContext& context) {
    return static_cast<std::uint8_t>(std::clamp(EffectItemNumber::nearest(item.getValue(context)), 0, 255));
}

}  // namespace

ExpandedColorFilter::ExpandedColorFilter() {
    declare(kFilter, kVideo, kVideo, L"色調整", true);
    // The render section collects it as an option of the object's drawing: the colour lookup switch.
    objectOption = 1;
}

std::array<std::uint8_t, 3> ExpandedColorFilter::getColorBytes(const FrameContext& context) const {
    return {colorByte(red, context), colorByte(green, context), colorByte(blue, context)};
}

}  // namespace Effect
